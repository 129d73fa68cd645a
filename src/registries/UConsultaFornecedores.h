#pragma once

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
class TFrmConsultaFornecedores : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaFornecedores(QWidget* parent = nullptr);

    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtRazao = nullptr;
    QTableView* GridClientes = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pesquisarCodigo(const QString& texto);
    bool m_carregado = false;
};
