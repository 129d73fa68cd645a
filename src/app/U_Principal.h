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
    // A manager is told when the company's IBPT table is past its validity (or of another state).
    void AvisarIbpt();

    // The status bar's NFC-e line: notes issued in contingency still waiting to be sent and the
    // oldest one's age; red for a manager once that age nears the state's deadline ([Fiscal]
    // PrazoContingencia, hours). Read from the server.
    void AtualizarNFCe();
    // The same from the background sender's round (age in seconds, -1: none).
    void MostrarNFCe(int pendentes, qint64 idadeSegundos, int rejeitadas);
    // At a manager's visit: the contingency notes the state rejected, each with its reason and
    // the way out, and a note nearing the deadline.
    void AvisarNFCe();
    // At a manager's visit from 1 December: next year has no IBS/CBS rates (PrincipalIbsCbs.cpp).
    void AvisarIbsCbs();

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
    QLabel* LblNFCe = nullptr;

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
    void TabelaIbpt();
    void AliquotasIbsCbs();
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

    bool gerente() const;
    void ligarNFCe(); // the sender's rounds update the NFC-e line
    bool m_nfcePerto = false; // the oldest pending note nears the deadline

    QString m_baseCaption;
};

// Program-wide window variables: each holds its window while it is open.
inline TFrmPrincipal* FrmPrincipal = nullptr;
