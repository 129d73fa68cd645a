#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The login window: the program's main form. Loads the company record, checks for a newer
// version, logs the operator in and runs the main window.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);

    QString versao(const QString& Prog = {}) const;
    bool VerificarAtualizacao(); // throws on a network or format failure
    bool empresaCarregada() const { return m_empresaOk; }
    QString SVersao() const { return m_sversao; }

    // How the installer address is opened and how the program is ended (tests replace them:
    // once the application is told to exit, no event loop runs again in that process).
    static inline std::function<bool(const QUrl&)> abrirEndereco;
    static inline std::function<void()> encerrarPrograma;
    // Runs right after a successful online login, before the password is dropped: the place
    // where an offline till would keep a local verifier of it (none is kept yet).
    static inline std::function<void(const QString& nome, const QString& senha)> aposLoginOnline;
    static void encerrar();

    QLineEdit* EdtUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QToolButton* BtnMostrarSenha = nullptr;
    QPushButton* BtnAcesso = nullptr;
    QPushButton* BtnFinalizar = nullptr;
    QPushButton* BtnAtualizar = nullptr;
    QLabel* lblAtualizar = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Acessar();
    void Atualizar();
    bool carregarEmpresa(); // company lookup; errors reach the caller
    void avisarEmpresaAusente();

    QString Codigo; // installation identity
    QString Cnpj;
    QString m_sversao;
    QString m_baseCaption;
    bool m_empresaOk = false;
};
