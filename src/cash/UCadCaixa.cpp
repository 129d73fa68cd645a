#include "cash/UCadCaixa.h"

#include "kit/CamposCadastro.h"
#include "kit/CicloCadastro.h"
#include "controllers/UCaixaController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
} // namespace

TFrmCaixa::TFrmCaixa(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCaixa"));
    setWindowTitle(QStringLiteral("Cadastro do Caixa"));

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    EdtCodigo = novoCampo(PnCadastro, "EdtCodigo", 0, Letras::Digitos);
    EdtCodigo->setEnabled(false);
    EdtNome = novoCampo(PnCadastro, "EdtNome", 100, Letras::Maiusculas);
    edtLozalizacao = novoCampo(PnCadastro, "edtLozalizacao", 100, Letras::Maiusculas);
    EdtPesquisar = novoCampo(PnCadastro, "EdtPesquisar");
    EdtPesquisar->setToolTip(QStringLiteral("Digite o nome do caixa para pesquisar"));
    auto* g = new QGridLayout(PnCadastro);
    g->setContentsMargins(0, 0, 0, 0);
    rotular(g, 0, 0, QStringLiteral("Código"), EdtCodigo);
    rotular(g, 0, 1, QStringLiteral("Caixa"), EdtNome);
    rotular(g, 0, 2, QStringLiteral("Localização"), edtLozalizacao);
    rotular(g, 2, 0, QStringLiteral("Pesquisar por:"), EdtPesquisar, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 2);

    GridCaixa = new QTableView(this);
    GridCaixa->setObjectName(QStringLiteral("GridCaixa"));
    GridCaixa->setAccessibleName(QStringLiteral("Caixas"));
    btnNovo = novoBotao(this, "btnNovo", QStringLiteral("Novo"));
    btnAlterar = novoBotao(this, "btnAlterar", QStringLiteral("Alterar"));
    BtnSalvar = novoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));
    BtnExcluir = novoBotao(this, "BtnExcluir", QStringLiteral("Excluir"));
    montarCadastro(this, PnCadastro, GridCaixa, {btnNovo, btnAlterar, BtnSalvar, BtnExcluir});
    resize(640, 440);

    // Leaving the location goes to "Salvar"; the search comes after the list.
    ordemTab({EdtNome, edtLozalizacao, BtnSalvar, btnNovo, btnAlterar, BtnExcluir, GridCaixa,
              EdtPesquisar});
    EnterAsTab::install(this);

    m_ciclo = new CicloCadastro(this, DM->CdsCaixa, UCadCaixa::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar, BtnExcluir);
    m_ciclo->setGrade(GridCaixa, {});
    m_ciclo->setPesquisa(EdtPesquisar, QStringLiteral("NomeCaixa"));
    m_ciclo->campo(EdtCodigo, QStringLiteral("CaixaID"));
    m_ciclo->campo(EdtNome, QStringLiteral("NomeCaixa"));
    m_ciclo->campo(edtLozalizacao, QStringLiteral("Localizacao"));
    m_ciclo->consultar = [] { return TCaixaController().ConsultarCaixa(); };
    m_ciclo->limpar = [this] {
        for (QLineEdit* e : {EdtCodigo, EdtNome, edtLozalizacao})
            e->clear();
        EdtNome->setFocus();
    };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->setPerguntaExcluir({}); // the register controller asks
    m_ciclo->excluir = [this] { return excluir(); };
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (!m_ciclo->navegando())
            EdtNome->setFocus();
    });
}

TFrmCaixa::~TFrmCaixa() {
    if (FrmCaixa == this)
        FrmCaixa = nullptr;
}

void TFrmCaixa::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

int TFrmCaixa::gravar() {
    using R = CicloCadastro::Resultado;
    int caixaId = UCadCaixa::Modo == QLatin1String("Alterar") && m_ciclo->temAtual()
                      ? DM->CdsCaixa.field(QStringLiteral("CaixaID")).asInteger()
                      : 0;
    TCaixaController c;
    c.CarregaDados(caixaId, EdtNome->text(), edtLozalizacao->text(), 0, 0, 0, 0, 0, 0, 0, 0);
    const bool gravou = UCadCaixa::Modo == QLatin1String("Inserir") ? c.Inserir() : c.Alterar();
    if (!gravou) {
        // The server's reason, in Portuguese.
        dialogs().message(this, comoFrase(c.CaixaModel().Erro), tilvar(), Dialogs::Icon::Warning);
        m_ciclo->recarregar(); // a refused save reloads the list
        return int(R::Falhou);
    }
    dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                      Dialogs::Icon::Information);
    return int(R::Gravado);
}

CicloCadastro::Exclusao TFrmCaixa::excluir() {
    TCaixaController c;
    if (!c.Excluir()) // answered No
        return CicloCadastro::Exclusao::Desistiu;
    // The server refuses, for instance, a register that had movements: say why.
    if (!c.CaixaModel().Erro.isEmpty()) {
        dialogs().message(this,
                          QStringLiteral("Erro ao excluir o registro: ") + c.CaixaModel().Erro,
                          QStringLiteral("Erro"), Dialogs::Icon::Error);
        return CicloCadastro::Exclusao::Falhou;
    }
    return CicloCadastro::Exclusao::Excluido;
}
