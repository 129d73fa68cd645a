#pragma once

#include "registries/SessaoUsuario.h"

#include <QDialog>
#include <QList>
#include <QString>

class CicloCadastro;
class DateEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// Salespeople (employees): personal, address, document and labour data, each linked to a login.
// The mode is UUsuario::Modo, shared with the users window. The logged-in user's own row is put
// back into DM->CdsUsuario when the window closes (the login picker loads every user there).
class TFrmVendedor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVendedor(QWidget* parent = nullptr);
    ~TFrmVendedor() override;

    QWidget* PnCadastro = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* EdtLogin = nullptr; // key of the linked user (written by the login picker)
    QPushButton* BtnLogin = nullptr;
    QComboBox* cmbSexo = nullptr;
    DateEdit* EdtDataAdmissao = nullptr;
    DateEdit* EdtDataDemissao = nullptr;
    DateEdit* EdtNascimento = nullptr;
    QTableView* GridVendedor = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnDeletar = nullptr;
    QPushButton* BtnSalvar = nullptr;

    // Any line edit of the window by its objectName ("EdtNome", "EdtCPF", "edtCEP", ...).
    QLineEdit* edit(const QString& nome) const;
    CicloCadastro* ciclo() const { return m_ciclo; }
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab or Enter past a page's last field opens the next page at its first field (and back).
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* pagina(int indice);
    int gravar(); // CicloCadastro::Resultado
    void pesquisarLogin();

    QList<QList<QWidget*>> m_ordens; // each page's controls in tab order
    SessaoUsuario m_sessao;
    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
    bool m_excluiu = false;
};

inline TFrmVendedor* FrmVendedor = nullptr;
