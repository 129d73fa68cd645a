#pragma once

#include "kit/CicloCadastro.h"
#include "registries/SessaoUsuario.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

// Mode shared by the users and salespeople windows: "", "Inserir" or "Alterar".
namespace UUsuario {
inline QString Modo;
// Key of the register picked through "Pesquisar" (written by the register picker in its mode
// "usuario"); 0 when none was picked for the record being entered or changed.
inline int NCaixa = 0;
} // namespace UUsuario

// The users registry: login name, password, assigned register and type (manager or cashier).
// The list is DM->CdsUsuario; the logged-in user's own row is put back when the window closes.
class TFrmUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUsuario(QWidget* parent = nullptr);
    ~TFrmUsuario() override;

    QWidget* PnCadastro = nullptr;
    QLineEdit* EdtPesquisar = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QToolButton* BtnMostrarSenha = nullptr;
    QLineEdit* EdtCaixa = nullptr;
    QPushButton* BtnPesquisar = nullptr;
    QGroupBox* RadioTipo = nullptr;
    QRadioButton* RdGerente = nullptr;
    QRadioButton* RdCaixa = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnDeletar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QTableView* GridVendedor = nullptr;

    CicloCadastro* ciclo() const { return m_ciclo; }
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void escolherTipo(QRadioButton* tipo); // nullptr: none
    void preencher();
    int gravar(); // CicloCadastro::Resultado
    CicloCadastro::Exclusao excluir();
    void pesquisarCaixa();

    SessaoUsuario m_sessao;
    QButtonGroup* m_tipo = nullptr;
    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
    bool m_excluiu = false;
    QString m_erro;
};

inline TFrmUsuario* FrmUsuario = nullptr;
