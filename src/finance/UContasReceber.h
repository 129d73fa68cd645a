#pragma once

#include "finance/CadastroConta.h"

#include <QString>

class QComboBox;

namespace UContasReceber {
inline QString Modo; // "", "Inserir", "Alterar"
} // namespace UContasReceber

// Accounts receivable: what the company is to receive, with its dates, amounts, means of receipt
// and bank details. The client derives no status; it stores what is typed, stamped with the
// moment of saving.
class TFrmContasReceber : public CadastroConta {
    Q_OBJECT
public:
    explicit TFrmContasReceber(QWidget* parent = nullptr);
    ~TFrmContasReceber() override;

    QComboBox* CmbForma = nullptr;
    QLineEdit* EdtValorReceber = nullptr;
    QLineEdit* EdtValorRecebido = nullptr;
    DateEdit* EdtRecebimento = nullptr;
    QLineEdit* EdtCliente = nullptr;   // hidden: the customer code of the shown row
    QPushButton* BtnCliente = nullptr; // hidden with it
    QTableView* GridContasReceber = nullptr;

protected:
    bool consultar() override;
    bool gravarConta(bool inserir, int codigo) override;
    bool excluirConta(int codigo) override;
    void preencherConta() override;
    void limparConta() override;
};

inline TFrmContasReceber* FrmContasReceber = nullptr;
