#include "registries/UUsuario.h"

#include "kit/AbrirJanela.h"
#include "kit/CamposCadastro.h"
#include "kit/CicloCadastro.h"
#include "cash/UConsultaCaixa.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/Icones.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
} // namespace

TFrmUsuario::TFrmUsuario(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmUsuario"));
    setWindowTitle(QStringLiteral("Usuário"));

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    EdtPesquisar = novoCampo(PnCadastro, "EdtPesquisar");
    EdtPesquisar->setToolTip(QStringLiteral("Digite o nome para pesquisar"));
    EdtCodigo = novoCampo(PnCadastro, "EdtCodigo");
    EdtCodigo->setEnabled(false);
    EdtNome = novoCampo(PnCadastro, "EdtNome", 100);
    EdtSenha = novoCampo(PnCadastro, "EdtSenha", 255); // as long as the server takes a password
    campoSenha(EdtSenha);
    BtnMostrarSenha = new QToolButton(PnCadastro);
    BtnMostrarSenha->setObjectName(QStringLiteral("BtnMostrarSenha"));
    BtnMostrarSenha->setIcon(iconeOlho());
    BtnMostrarSenha->setToolTip(QStringLiteral("Mostrar a senha"));
    BtnMostrarSenha->setAccessibleName(QStringLiteral("Mostrar a senha"));
    // The register and the type sit below the edit panel, outside it.
    auto* fora = new QWidget(this);
    EdtCaixa = novoCampo(fora, "EdtCaixa");
    EdtCaixa->setReadOnly(true); // filled by the register picker
    BtnPesquisar = novoBotao(fora, "BtnPesquisar", QStringLiteral("Pesquisar"));

    RadioTipo = new QGroupBox(QStringLiteral("Escolha o Tipo do Usuário"), fora);
    RadioTipo->setObjectName(QStringLiteral("RadioTipo"));
    RdGerente = new QRadioButton(QStringLiteral("Gerente"), RadioTipo);
    RdGerente->setObjectName(QStringLiteral("RdGerente"));
    RdCaixa = new QRadioButton(QStringLiteral("Caixa"), RadioTipo);
    RdCaixa->setObjectName(QStringLiteral("RdCaixa"));
    m_tipo = new QButtonGroup(this);
    m_tipo->addButton(RdGerente);
    m_tipo->addButton(RdCaixa);
    auto* tipos = new QHBoxLayout(RadioTipo);
    tipos->addWidget(RdGerente);
    tipos->addWidget(RdCaixa);
    tipos->addStretch();

    auto* g = new QGridLayout(PnCadastro);
    g->setContentsMargins(0, 0, 0, 0);
    rotular(g, 0, 0, QStringLiteral("Pesquisar por:"), EdtPesquisar, 2);
    rotular(g, 2, 0, QStringLiteral("Código"), EdtCodigo);
    rotular(g, 2, 1, QStringLiteral("Nome"), EdtNome, 2);
    rotular(g, 4, 0, QStringLiteral("Senha"), comBotao(PnCadastro, EdtSenha, BtnMostrarSenha));
    auto* f = new QGridLayout(fora);
    f->setContentsMargins(0, 0, 0, 0);
    rotular(f, 0, 0, QStringLiteral("Caixa"), comBotao(fora, EdtCaixa, BtnPesquisar));
    f->addWidget(RadioTipo, 2, 0, 1, 3);
    for (int c = 0; c < 3; ++c) {
        g->setColumnStretch(c, 1);
        f->setColumnStretch(c, 1);
    }
    auto* topo = new QWidget(this);
    auto* t = new QVBoxLayout(topo);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(PnCadastro);
    t->addWidget(fora);

    GridVendedor = new QTableView(this);
    GridVendedor->setObjectName(QStringLiteral("GridVendedor"));
    GridVendedor->setAccessibleName(QStringLiteral("Usuários"));
    btnNovo = novoBotao(this, "btnNovo", QStringLiteral("Novo"));
    btnAlterar = novoBotao(this, "btnAlterar", QStringLiteral("Alterar"));
    btnDeletar = novoBotao(this, "btnDeletar", QStringLiteral("Deletar"));
    BtnSalvar = novoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));
    montarCadastro(this, topo, GridVendedor, {btnNovo, btnAlterar, btnDeletar, BtnSalvar});
    resize(640, 520);

    ordemTab({EdtPesquisar, EdtNome, EdtSenha, BtnMostrarSenha, EdtCaixa, BtnPesquisar, RdGerente,
              RdCaixa, btnNovo, btnAlterar, btnDeletar, BtnSalvar, GridVendedor});
    EnterAsTab::install(this);

    m_ciclo = new CicloCadastro(this, DM->CdsUsuario, UUsuario::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar, btnDeletar);
    m_ciclo->setGrade(GridVendedor, {{QStringLiteral("Nome"), {}},
                                     {QStringLiteral("Gerente"), {}},
                                     {QStringLiteral("TCaixa"), {}}});
    m_ciclo->setPesquisa(EdtPesquisar, QStringLiteral("Nome"));
    m_ciclo->campo(EdtCodigo, QStringLiteral("Codigo"));
    m_ciclo->campo(EdtNome, QStringLiteral("Nome"));
    m_ciclo->campo(EdtCaixa, QStringLiteral("NomeCaixa"));
    m_ciclo->consultar = [] { return TUsuarioController().Consultar(); };
    m_ciclo->preencher = [this] { preencher(); };
    m_ciclo->limpar = [this] {
        for (QLineEdit* e : {EdtCodigo, EdtNome, EdtSenha, EdtCaixa})
            e->clear();
        escolherTipo(nullptr);
        UUsuario::NCaixa = 0; // a new user starts with no register
        EdtNome->setFocus();
    };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->aposGravar = [this](const QString&) {
        dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                          Dialogs::Icon::Information);
    };
    m_ciclo->excluir = [this] { return excluir(); };
    m_ciclo->recarregarSeExclusaoFalhar = false; // the list stays as it was
    m_ciclo->aposExcluir = [this] {
        if (m_excluiu)
            dialogs().message(this, QStringLiteral("Registro apagado com sucesso."), tilvar(),
                              Dialogs::Icon::Information);
        else
            dialogs().message(this,
                              QStringLiteral("Erro ao excluir o registro.") +
                                  (m_erro.isEmpty() ? QString() : QStringLiteral("\n\n") + m_erro),
                              tilvar(), Dialogs::Icon::Information);
    };
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (m_ciclo->navegando())
            return;
        UUsuario::NCaixa = 0; // only a register picked for this change is sent
        EdtNome->setFocus();
    });
    connect(BtnMostrarSenha, &QToolButton::clicked, this, [this] { alternarSenha(EdtSenha); });
    connect(BtnPesquisar, &QPushButton::clicked, this, [this] { pesquisarCaixa(); });
}

TFrmUsuario::~TFrmUsuario() {
    if (FrmUsuario == this)
        FrmUsuario = nullptr;
}

void TFrmUsuario::done(int r) {
    m_sessao.restaurar();
    QDialog::done(r);
}

void TFrmUsuario::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

void TFrmUsuario::escolherTipo(QRadioButton* tipo) {
    // An exclusive group cannot uncheck its checked button: let go of the rule meanwhile.
    m_tipo->setExclusive(false);
    RdGerente->setChecked(tipo == RdGerente);
    RdCaixa->setChecked(tipo == RdCaixa);
    m_tipo->setExclusive(true);
}

void TFrmUsuario::preencher() {
    const ResultSet& u = DM->CdsUsuario;
    const bool ha = m_ciclo->temAtual();
    auto marcado = [&](const char* coluna) {
        return ha && u.hasColumn(QLatin1String(coluna)) &&
               u.field(QLatin1String(coluna)).asBoolean();
    };
    EdtSenha->clear(); // the stored password is never shown
    escolherTipo(marcado("TCaixa") ? RdCaixa : marcado("Gerente") ? RdGerente : nullptr);
    UUsuario::NCaixa = 0; // the fields show this row: a register picked before is dropped
}

int TFrmUsuario::gravar() {
    using R = CicloCadastro::Resultado;
    if (!RdGerente->isChecked() && !RdCaixa->isChecked()) {
        dialogs().message(this, QStringLiteral("É necessário escolher o Tipo do Usuário!"),
                          tilvar(), Dialogs::Icon::Information);
        return int(R::Continua);
    }
    const bool inserir = UUsuario::Modo == QLatin1String("Inserir");
    const ResultSet& u = DM->CdsUsuario;
    TUsuarioController c;
    TUsuarioModel& m = c.UsuarioModel();
    m.Gerente = RdGerente->isChecked() ? 1 : 0;
    m.TCaixa = RdCaixa->isChecked() ? 1 : 0;
    m.Codigo = !inserir && m_ciclo->temAtual() ? u.field(QStringLiteral("Codigo")).asInteger() : 0;
    m.Nome = EdtNome->text();
    m.Senha = EdtSenha->text();
    // The register picked for this record, else (when changing) the one the user has.
    m.Caixa = UUsuario::NCaixa;
    if (m.Caixa == 0 && !inserir && m_ciclo->temAtual() && u.hasColumn(QStringLiteral("Caixa")))
        m.Caixa = u.field(QStringLiteral("Caixa")).asInteger();

    if (!(inserir ? c.Inserir() : c.Alterar())) {
        // The server's reason, in Portuguese; the list stays as it was.
        dialogs().message(this, comoFrase(m.Erro), tilvar(), Dialogs::Icon::Warning);
        return int(R::Falhou);
    }
    if (!inserir && m.Codigo != 0 && m.Codigo == m_sessao.codigo())
        m_sessao.credenciaisAlteradas(m.Nome, m.Senha);
    return int(R::Gravado);
}

CicloCadastro::Exclusao TFrmUsuario::excluir() {
    TUsuarioController c;
    c.UsuarioModel().Codigo = DM->CdsUsuario.field(QStringLiteral("Codigo")).asInteger();
    m_excluiu = c.Excluir();
    m_erro = c.UsuarioModel().Erro;
    return m_excluiu ? CicloCadastro::Exclusao::Excluido : CicloCadastro::Exclusao::Falhou;
}

void TFrmUsuario::pesquisarCaixa() {
    UConsultaCaixa::Tela = QStringLiteral("usuario");
    abrirJanela(this, FrmConsultaCaixa);
}
