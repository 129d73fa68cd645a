#pragma once

#include <QDialog>
#include <QString>

class CicloCadastro;
class DateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace UContasPagar {
inline QString Modo; // "", "Inserir", "Alterar"
} // namespace UContasPagar

// Accounts payable: the company's bills, each with what is owed, to whom, through whom, its dates,
// amounts and bank details. The client computes nothing about a bill; it stores what is typed.
class TFrmContasPagar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContasPagar(QWidget* parent = nullptr);
    ~TFrmContasPagar() override;

    QWidget* PnCadastro = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtPesquisar = nullptr;
    QLineEdit* EdtDescricao = nullptr;
    DateEdit* EdtEmissao = nullptr;
    DateEdit* EdtVencimento = nullptr;
    QLineEdit* EdtPacela = nullptr;
    QLineEdit* EdtValorPagar = nullptr;
    QLineEdit* EdtValorPago = nullptr;
    QLineEdit* EdtBanco = nullptr;
    DateEdit* EdtPagamento = nullptr;
    QLineEdit* EdtFatura = nullptr;
    QLineEdit* edtPrazo = nullptr;
    QPushButton* BtnFornecedor = nullptr;
    QPushButton* BtnFuncionario = nullptr;
    QLineEdit* EdtFornecedor = nullptr; // supplier code (written by the supplier picker)
    QLineEdit* EdtFuncionario =
        nullptr; // salesperson's login code (written by the operator picker)
    QLineEdit* EdtCheque = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnDeletar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QTableView* GridContasPagar = nullptr;

    CicloCadastro* ciclo() const { return m_ciclo; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preencher();
    void limpar();
    int gravar(); // CicloCadastro::Resultado
    void pesquisarFornecedor();
    void pesquisarFuncionario();

    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
    bool m_excluiu = false;
    int m_gravado = 0; // key of the bill just changed
};

inline TFrmContasPagar* FrmContasPagar = nullptr;
