#pragma once

#include <QDialog>

class QLabel;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QPushButton;
class QAction;

// The hub: menu, button bar and status bar; every entry checks the permission and opens its
// window modally.
class TFrmPrincipal : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);

    bool Permissao();
    QString versao(const QString& Prog = {}) const;

    // Finds a menu entry by its path, e.g. {"Cadastros", "Usuário"} (tests, shortcuts).
    QAction* acao(const QString& menu, const QString& entrada) const;

    // A manager is told how many lock-outs (too many failed logins) there were since the
    // previous visit; run once the window is first shown.
    void AvisarBloqueios();

    QMenuBar* MainMenu1 = nullptr;
    QToolButton* BtnFornecedor = nullptr;
    QToolButton* BtnProdutos = nullptr;
    QToolButton* BtnEmbalagem = nullptr;
    QToolButton* btnCaixa = nullptr;
    QToolButton* BtnClientes = nullptr;
    QToolButton* BtnFuncionarios = nullptr;
    QToolButton* BtnPedido = nullptr;
    QToolButton* BtnSair = nullptr;
    QStatusBar* Status = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Menu and button handlers.
    void Funcionarios();
    void Produtos();
    void Fornecedores();
    void Usuario();
    void TentativasAcesso();
    void Embalagem();
    void EtiquetasBalanca();
    void Pix();
    void ConfiguracaoFiscal();
    void MovimentoEstoque();
    void ContagemEstoque();
    void PedidoVendas();
    void RelCurvaABC();
    void RelVendas();
    void RelFechamento();
    void RelEstoque();
    void RelCancelados();
    void CancelarNFCe();
    void ExportarXml();
    void RelNFCeEmitidas();
    void CaixaCadastro();
    void CaixaAbertura();
    void CaixaFechamento();
    void ContasPagar();
    void ContasReceber();

    QString m_baseCaption;
};

// Program-wide window variables: each holds its window while it is open.
inline TFrmPrincipal* FrmPrincipal = nullptr;
