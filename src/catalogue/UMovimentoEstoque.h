#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TPictureBox;

// Values of the stock movement that outlive its window.
namespace UMovimentoEstoque {
inline int QtdCaixa = 0; // factor of the packaging found last when it is 2 or more; 0 otherwise
inline int CodEmb = 0;   // product the last barcode lookup found; 0 after a failed lookup
} // namespace UMovimentoEstoque

// Stock movement: one goods entry, return to a supplier or return from a customer at a time, by
// barcode, in units of the product.
class TFrmMovimentoEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMovimentoEstoque(QWidget* parent = nullptr);

    QLineEdit* EdtCodBarras = nullptr;
    QLineEdit* EdtNumNF = nullptr;
    QComboBox* CmbTipo = nullptr; // "Entrada", "Devolução de Compra", "Devolução Venda"
    QLineEdit* EdtCaixas = nullptr;
    QLineEdit* EdtQuantidade = nullptr;
    QLineEdit* EdtMotivo = nullptr;  // open only for a return
    QCheckBox* ChkEntrada = nullptr; // keeps the invoice number for the next movement
    TPictureBox* DBImage1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Leaving the barcode field: the picker first when it is empty, then the lookup.
    void PesquisarProduto();
    // Leaving the box count: units := boxes x the box's factor.
    void CalcularQuantidade();
    // Sends the movement after the checks and the confirmation question.
    void Confirmar();

    // "E", "DC", "DV" for the chosen type.
    QString TipoMovimento() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mudouTipo(int indice);
    void limpar();
    void cadastrarProduto();
    QString m_barrasEncontrado; // the barcode of the last successful lookup of this window
    bool m_porPeso = false;     // its product is sold by weight (KG): quantities in kilograms
    bool m_pesquisando = false;
    // A movement confirmed but not known to be stored (its answer was lost): its key and what
    // it carried. Confirmed again unchanged it goes with the same key, so it is stored once.
    QString m_chavePendente;
    QString m_pendente;
};

// The stock movement while it is open (set and cleared by its opener).
inline TFrmMovimentoEstoque* FrmMovimentoEstoque = nullptr;
