#pragma once

#include "kit/JanelaConsulta.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;

// Opener of the supplier picker, set just before it is shown: "Fornecedor" (accounts payable)
// or "produtos" (product registry).
namespace UConsultaFornecedores {
inline QString Tela;
} // namespace UConsultaFornecedores

// Supplier picker: finds a supplier by code, trade name or legal name and hands its code back to
// the window named by UConsultaFornecedores::Tela.
class TFrmConsultaFornecedores : public JanelaConsulta {
    Q_OBJECT
public:
    explicit TFrmConsultaFornecedores(QWidget* parent = nullptr);

    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtRazao = nullptr;
    QTableView* GridClientes = nullptr;

    void Confirmar() override;

private:
    void pesquisarCodigo(const QString& texto);
};
