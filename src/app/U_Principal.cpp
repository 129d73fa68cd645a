#include "app/U_Principal.h"

#include "kit/AbrirJanela.h"
#include "cash/UAberturaCaixa.h"
#include "cash/UCadCaixa.h"
#include "cash/UFechamentoCaixa.h"
#include "catalogue/UCadEmbalagem.h"
#include "catalogue/UEtiquetaBalanca.h"
#include "registries/UPix.h"
#include "registries/UConfiguracaoFiscal.h"
#include "registries/UIbpt.h"
#include "catalogue/UContagemEstoque.h"
#include "catalogue/UMovimentoEstoque.h"
#include "catalogue/UProduto.h"
#include "controllers/UCaixaController.h"
#include "controllers/UTentativaAcessoController.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "finance/UContasPagar.h"
#include "finance/UContasReceber.h"
#include "platform/Dialogs.h"
#include "pos/UPedido.h"
#include "reports/URelAbc.h"
#include "reports/URelCancelados.h"
#include "reports/URelEstoque.h"
#include "reports/URelFechamento.h"
#include "reports/URelVendas.h"
#include "reports/UExportarXml.h"
#include "reports/URelNFCeEmitidas.h"
#include "pos/UCancelarNFCe.h"
#include "platform/ErrorHandler.h"
#include "platform/Icones.h"
#include "platform/Version.h"
#include "registries/UTentativasAcesso.h"
#include "registries/UUsuario.h"
#include "registries/UVendedor.h"
#include "registries/Ufornecedores.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFrmPrincipal::TFrmPrincipal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("TILVAR - Sistema de Controle Gerêncial"));
    // Single border, system menu and minimise box, no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* pnPrincipal = new QWidget(this);
    pnPrincipal->setObjectName(QStringLiteral("PnPrincipal"));
    pnPrincipal->setAutoFillBackground(true);
    QPalette white = pnPrincipal->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnPrincipal->setPalette(white);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    auto* pnMenu = new QWidget(pnPrincipal);
    pnMenu->setObjectName(QStringLiteral("PnMenu"));
    auto* barra = new QHBoxLayout(pnMenu);
    auto botao = [&](const char* nome, const QString& texto, const QIcon& icone) {
        auto* b = new QToolButton(pnMenu);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setIcon(icone);
        b->setIconSize(QSize(48, 48));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(72);
        barra->addWidget(b);
        return b;
    };
    BtnFornecedor = botao("BtnFornecedor", QStringLiteral("Fornecedor"), style()->standardIcon(QStyle::SP_DirHomeIcon));
    BtnProdutos = botao("BtnProdutos", QStringLiteral("Produtos"), style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BtnEmbalagem = botao("BtnEmbalagem", QStringLiteral("Embalagem"), iconeEmbalagem());
    btnCaixa = botao("btnCaixa", QStringLiteral("Caixa"), iconeCaixaRegistradora());
    BtnClientes = botao("BtnClientes", QStringLiteral("Usuário"), style()->standardIcon(QStyle::SP_DirIcon));
    BtnFuncionarios = botao("BtnFuncionarios", QStringLiteral("Funcionários"), style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BtnPedido = botao("BtnPedido", QStringLiteral("Venda"), style()->standardIcon(QStyle::SP_DialogApplyButton));
    barra->addStretch();
    auto* pnSair = new QWidget(pnMenu);
    pnSair->setObjectName(QStringLiteral("PnSair"));
    auto* sairLayout = new QHBoxLayout(pnSair);
    sairLayout->setContentsMargins(0, 0, 0, 0);
    barra->addWidget(pnSair);
    BtnSair = new QToolButton(pnSair);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    BtnSair->setText(QStringLiteral("Sair"));
    BtnSair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BtnSair->setIconSize(QSize(48, 48));
    BtnSair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnSair->setAutoRaise(true);
    sairLayout->addWidget(BtnSair);

    Image1 = new QLabel(pnPrincipal);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setText(QStringLiteral("TILVAR"));
    QFont big = Image1->font();
    big.setPointSize(48);
    big.setBold(true);
    Image1->setFont(big);
    Image1->setStyleSheet(QStringLiteral("color:#c8d6e5;"));

    Status = new QStatusBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setSizeGripEnabled(false);
    LblNFCe = new QLabel(Status);
    LblNFCe->setObjectName(QStringLiteral("LblNFCe"));
    LblNFCe->setVisible(false);
    Status->addPermanentWidget(LblNFCe);
    ligarNFCe();

    auto* principalLayout = new QVBoxLayout(pnPrincipal);
    principalLayout->addWidget(pnMenu);
    principalLayout->addWidget(Image1, 1);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setMenuBar(MainMenu1);
    root->addWidget(pnPrincipal, 1);
    root->addWidget(Status);

    auto entrada = [this](QMenu* menu, const QString& texto, void (TFrmPrincipal::*handler)()) {
        QAction* a = menu->addAction(texto);
        connect(a, &QAction::triggered, this, [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    auto clique = [this](QToolButton* b, void (TFrmPrincipal::*handler)()) {
        connect(b, &QToolButton::clicked, this, [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); });
    };

    QMenu* cadastros = MainMenu1->addMenu(QStringLiteral("Cadastros"));
    // These entries act by pressing their button, so entry and button always behave alike.
    connect(cadastros->addAction(QStringLiteral("Funcionários")), &QAction::triggered, BtnFuncionarios, &QToolButton::click);
    connect(cadastros->addAction(QStringLiteral("Produtos")), &QAction::triggered, BtnProdutos, &QToolButton::click);
    entrada(cadastros, QStringLiteral("Fornecedores"), &TFrmPrincipal::Fornecedores);
    entrada(cadastros, QStringLiteral("Usuário"), &TFrmPrincipal::Usuario);
    entrada(cadastros, QStringLiteral("Tentativas de Acesso"), &TFrmPrincipal::TentativasAcesso);
    entrada(cadastros, QStringLiteral("Etiquetas de Balança"), &TFrmPrincipal::EtiquetasBalanca);
    entrada(cadastros, QStringLiteral("Pix"), &TFrmPrincipal::Pix);
    entrada(cadastros, QStringLiteral("Configuração Fiscal"), &TFrmPrincipal::ConfiguracaoFiscal);
    entrada(cadastros, QStringLiteral("Tabela IBPT"), &TFrmPrincipal::TabelaIbpt);
    entrada(cadastros, QStringLiteral("Alíquotas IBS/CBS"), &TFrmPrincipal::AliquotasIbsCbs);
    QMenu* estoque = MainMenu1->addMenu(QStringLiteral("Estoque"));
    entrada(estoque, QStringLiteral("Movimento"), &TFrmPrincipal::MovimentoEstoque);
    entrada(estoque, QStringLiteral("Contagem Estoque"), &TFrmPrincipal::ContagemEstoque);
    QMenu* vendas = MainMenu1->addMenu(QStringLiteral("Vendas"));
    connect(vendas->addAction(QStringLiteral("Pedido de Vendas")), &QAction::triggered, BtnPedido, &QToolButton::click);
    entrada(vendas, QStringLiteral("Cancelar NFC-e"), &TFrmPrincipal::CancelarNFCe);
    entrada(vendas, QStringLiteral("Exportar XML"), &TFrmPrincipal::ExportarXml);
    QMenu* relatorios = MainMenu1->addMenu(QStringLiteral("Relatórios"));
    entrada(relatorios, QStringLiteral("Curva ABC"), &TFrmPrincipal::RelCurvaABC);
    entrada(relatorios, QStringLiteral("Vendas"), &TFrmPrincipal::RelVendas);
    entrada(relatorios, QStringLiteral("Fechamento"), &TFrmPrincipal::RelFechamento);
    entrada(relatorios, QStringLiteral("Estoque"), &TFrmPrincipal::RelEstoque);
    entrada(relatorios, QStringLiteral("Cancelados"), &TFrmPrincipal::RelCancelados);
    entrada(relatorios, QStringLiteral("NFC-e emitidas"), &TFrmPrincipal::RelNFCeEmitidas);
    QMenu* caixa = MainMenu1->addMenu(QStringLiteral("Caixa"));
    entrada(caixa, QStringLiteral("Cadastro"), &TFrmPrincipal::CaixaCadastro);
    entrada(caixa, QStringLiteral("Abertura"), &TFrmPrincipal::CaixaAbertura);
    entrada(caixa, QStringLiteral("Fechamento"), &TFrmPrincipal::CaixaFechamento);
    QMenu* contas = MainMenu1->addMenu(QStringLiteral("Contas"));
    entrada(contas, QStringLiteral("Contas a Pagar"), &TFrmPrincipal::ContasPagar);
    entrada(contas, QStringLiteral("Contas a Receber"), &TFrmPrincipal::ContasReceber);

    clique(BtnFornecedor, &TFrmPrincipal::Fornecedores);
    clique(BtnProdutos, &TFrmPrincipal::Produtos);
    clique(BtnEmbalagem, &TFrmPrincipal::Embalagem);
    clique(btnCaixa, &TFrmPrincipal::CaixaCadastro);
    clique(BtnClientes, &TFrmPrincipal::Usuario);
    clique(BtnFuncionarios, &TFrmPrincipal::Funcionarios);
    clique(BtnPedido, &TFrmPrincipal::PedidoVendas);
    connect(BtnSair, &QToolButton::clicked, this, &QDialog::close);
}

QAction* TFrmPrincipal::acao(const QString& menu, const QString& entrada) const
{
    for (QAction* top : MainMenu1->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == entrada)
                return a;
    }
    return nullptr;
}

QString TFrmPrincipal::versao(const QString&) const { return programVersion(); }

bool TFrmPrincipal::Permissao()
{
    TUsuarioController c;
    return c.Permissao();
}

void TFrmPrincipal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Cover the whole monitor the window is on (task-bar area included).
    if (QScreen* s = screen())
        setGeometry(s->geometry());
    if (m_baseCaption.isEmpty()) {
        m_baseCaption = windowTitle();
        setWindowTitle(m_baseCaption + QStringLiteral(" Versão: ") + versao());
        // Once shown: a manager hears of the lock-outs since the previous visit.
        QTimer::singleShot(0, this, [this] {
            runGuarded(this, [this] { AvisarBloqueios(); });
            runGuarded(this, [this] { AvisarIbpt(); });
            runGuarded(this, [this] {
                AtualizarNFCe();
                AvisarNFCe();
            });
            runGuarded(this, [this] { AvisarIbsCbs(); });
        });
    }
}

void TFrmPrincipal::AvisarBloqueios()
{
    const ResultSet& u = DM->CdsUsuario;
    if (!u.hasColumn(QStringLiteral("Gerente")) || !u.field(QStringLiteral("Gerente")).asBoolean())
        return;
    TTentativaAcessoController c;
    if (!c.ConsultarBloqueios() || c.TentativaAcessoModel().Bloqueios == 0)
        return; // a notice that cannot be read is not worth a message of its own
    dialogs().message(this,
                      QStringLiteral("Houve %1 bloqueio(s) de acesso por senhas inválidas desde a "
                                     "sua última visita. Veja em Cadastros > Tentativas de Acesso.")
                          .arg(c.TentativaAcessoModel().Bloqueios),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}

// Windows of the entries below join as they are built; until then an entry only runs its gate.
void TFrmPrincipal::Funcionarios()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmVendedor);
}
void TFrmPrincipal::Produtos()
{
    if (!Permissao())
        return;
    // Creating the window loads the product list: the hourglass and a word while it happens.
    runGuarded(this, [this] {
        bool espera = true;
        struct Fim {
            TFrmPrincipal* w;
            bool& espera;
            ~Fim()
            {
                if (espera)
                    QApplication::restoreOverrideCursor();
                w->Status->clearMessage();
                delete FrmProduto;
                FrmProduto = nullptr;
            }
        } fim{this, espera};
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Status->showMessage(QStringLiteral("Aguarde, conectando ao servidor..."));
        FrmProduto = new TFrmProduto(this);
        QApplication::restoreOverrideCursor();
        espera = false;
        Status->clearMessage();
        FrmProduto->exec();
    });
}
void TFrmPrincipal::Fornecedores()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmFornecedores);
}
void TFrmPrincipal::Usuario()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmUsuario);
}
void TFrmPrincipal::TentativasAcesso()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmTentativasAcesso);
}
void TFrmPrincipal::EtiquetasBalanca()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmEtiquetaBalanca);
}
void TFrmPrincipal::Pix()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmPix);
}
void TFrmPrincipal::ConfiguracaoFiscal()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmConfiguracaoFiscal);
}
void TFrmPrincipal::TabelaIbpt()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmIbpt);
}
void TFrmPrincipal::Embalagem()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmCadEmbalagem);
}
void TFrmPrincipal::MovimentoEstoque()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmMovimentoEstoque, true); // the hourglass while it is created
}
void TFrmPrincipal::ContagemEstoque()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmContagemEstoque);
}
void TFrmPrincipal::PedidoVendas()
{
    // The register assigned to the logged-in user must be open (non-zero starting amount);
    // when the question itself fails the sale screen opens all the same.
    TCaixaController c;
    c.CaixaModel().CaixaId = DM->CdsUsuario.field(QStringLiteral("Caixa")).asInteger();
    if (c.ConsultaValorInicial() && c.CaixaModel().ValorInicial == 0) {
        dialogs().message(this, QStringLiteral("Este caixa esta fechado !"), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Information);
        return;
    }
    abrirJanela(this, FrmPedido);
}
void TFrmPrincipal::RelCurvaABC()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmRelAbc);
}
void TFrmPrincipal::RelVendas()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmRelVendas);
}
void TFrmPrincipal::RelFechamento()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmRelFechamento);
}
void TFrmPrincipal::RelEstoque()
{
    if (!Permissao())
        return;
    ::RelEstoque(this);
}
void TFrmPrincipal::RelCancelados()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmRelCancelados);
}
void TFrmPrincipal::CancelarNFCe()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmCancelarNFCe);
}
void TFrmPrincipal::ExportarXml()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmExportarXml);
}
void TFrmPrincipal::RelNFCeEmitidas()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmRelNFCeEmitidas);
}
void TFrmPrincipal::CaixaCadastro()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmCaixa);
}
void TFrmPrincipal::CaixaAbertura()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmAberturaCaixa);
}
void TFrmPrincipal::CaixaFechamento()
{
    if (!Permissao())
        return;
    TCaixaController c;
    if (c.EstatusCaixa())
        abrirJanela(this, FrmFechamentoCaixa);
    else
        dialogs().message(this, QStringLiteral("O caixa está Fechado."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
}
void TFrmPrincipal::ContasPagar()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmContasPagar);
}
void TFrmPrincipal::ContasReceber()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmContasReceber);
}
