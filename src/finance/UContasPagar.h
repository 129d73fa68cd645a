#pragma once

#include "finance/CadastroConta.h"

#include <QString>

namespace UContasPagar {
inline QString Modo; // "", "Inserir", "Alterar"
} // namespace UContasPagar

// Accounts payable: the company's bills, each with what is owed, to whom, through whom, its dates,
// amounts and bank details. The client computes nothing about a bill; it stores what is typed.
class TFrmContasPagar : public CadastroConta {
    Q_OBJECT
public:
    explicit TFrmContasPagar(QWidget* parent = nullptr);
    ~TFrmContasPagar() override;

    QLineEdit* EdtPacela = nullptr;
    QLineEdit* EdtValorPagar = nullptr;
    QLineEdit* EdtValorPago = nullptr;
    DateEdit* EdtPagamento = nullptr;
    QLineEdit* edtPrazo = nullptr;
    QPushButton* BtnFornecedor = nullptr;
    QPushButton* BtnFuncionario = nullptr;
    QLineEdit* EdtFornecedor = nullptr;  // supplier code (written by the supplier picker)
    QLineEdit* EdtFuncionario = nullptr; // salesperson's login code (by the operator picker)
    QTableView* GridContasPagar = nullptr;

protected:
    bool consultar() override;
    bool gravarConta(bool inserir, int codigo) override;
    bool excluirConta(int codigo) override;
    void preencherConta() override;
    void limparConta() override;

private:
    void pesquisarFornecedor();
    void pesquisarFuncionario();
};

inline TFrmContasPagar* FrmContasPagar = nullptr;
