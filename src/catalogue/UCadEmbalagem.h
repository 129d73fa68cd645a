#pragma once

#include <QDialog>
#include <QString>

class CicloCadastro;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace UCadEmbalagem {
inline QString ModoEmb; // "", "Inserir", "Alterar"
} // namespace UCadEmbalagem

// Packaging registry: the packagings (barcode, unit, factor, discount) of the product chosen in
// the product list.
class TFrmCadEmbalagem : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCadEmbalagem(QWidget* parent = nullptr);
    ~TFrmCadEmbalagem() override;

    QPushButton* BtnNovoEmb = nullptr;
    QPushButton* BtnAlterarEmb = nullptr;
    QPushButton* BtnSalvarEmb = nullptr;
    QPushButton* btnDeletarEmb = nullptr;
    QLineEdit* EdtCodBarras = nullptr;
    QComboBox* CmbUnidade = nullptr;
    QLineEdit* CmbFator = nullptr;
    QLineEdit* EdtDescontoEmb = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QLineEdit* EdtPesquisar = nullptr;
    QTableView* GridProduto = nullptr;

    CicloCadastro* ciclo() const { return m_ciclo; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escolherProduto();
    void habilitarPorLista();
    int gravar(); // CicloCadastro::Resultado

    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
    bool m_escolhendo = false;
};

inline TFrmCadEmbalagem* FrmCadEmbalagem = nullptr;
