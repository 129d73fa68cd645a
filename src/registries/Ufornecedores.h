#pragma once

#include <QDialog>
#include <QString>

class CicloCadastro;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace Ufornecedores {
inline QString Modo; // "", "Inserir", "Alterar"
} // namespace Ufornecedores

// Supplier registry: legal and trade name, CNPJ, state registration, tax regime, address (filled
// from the postal code) and contacts.
class TFrmFornecedores : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFornecedores(QWidget* parent = nullptr);
    ~TFrmFornecedores() override;

    QWidget* PnCadastro = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableView* GridClientes = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* BtnSalvar = nullptr;

    // Any edit of the window by its objectName ("EdtNome", "EdtCnpj", "edtCEP", ...).
    QLineEdit* edit(const QString& nome) const;
    CicloCadastro* ciclo() const { return m_ciclo; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* novoEdit(const char* nome, int maximo, bool maiusculo);
    int gravar(); // CicloCadastro::Resultado
    void validarCnpj();

    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
};

inline TFrmFornecedores* FrmFornecedores = nullptr;
