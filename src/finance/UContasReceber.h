#pragma once

#include <QDialog>
#include <QString>

class CicloCadastro;
class DateEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace UContasReceber {
inline QString Modo; // "", "Inserir", "Alterar"
} // namespace UContasReceber

// Accounts receivable: what the company is to receive, with its dates, amounts, means of receipt
// and bank details. The client derives no status; it stores what is typed, stamped with the
// moment of saving.
class TFrmContasReceber : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContasReceber(QWidget* parent = nullptr);
    ~TFrmContasReceber() override;

    QWidget* PnCadastro = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtPesquisar = nullptr;
    QLineEdit* EdtDescricao = nullptr;
    DateEdit* EdtEmissao = nullptr;
    DateEdit* EdtVencimento = nullptr;
    QComboBox* CmbForma = nullptr;
    QLineEdit* EdtValorReceber = nullptr;
    QLineEdit* EdtValorRecebido = nullptr;
    QLineEdit* EdtBanco = nullptr;
    QLineEdit* EdtFatura = nullptr;
    QLineEdit* EdtCheque = nullptr;
    DateEdit* EdtRecebimento = nullptr;
    QLineEdit* EdtCliente = nullptr;   // hidden: the customer code of the shown row
    QPushButton* BtnCliente = nullptr; // hidden with it
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnDeletar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QTableView* GridContasReceber = nullptr;

    CicloCadastro* ciclo() const { return m_ciclo; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preencher();
    void limpar();
    int gravar(); // CicloCadastro::Resultado

    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
    bool m_excluiu = false;
    int m_gravado = 0; // key of the receivable just changed
};

inline TFrmContasReceber* FrmContasReceber = nullptr;
