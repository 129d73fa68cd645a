#include "finance/UContasReceber.h"

#include "app/CamposCadastro.h"
#include "app/CicloCadastro.h"
#include "controllers/UContasReceberController.h"
#include "data/DataModule.h"
#include "finance/CamposConta.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {
QString tilvar() {
    return QStringLiteral("TILVAR");
}
} // namespace

TFrmContasReceber::TFrmContasReceber(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmContasReceber"));
    setWindowTitle(QStringLiteral("Cadastro de Contas à Receber"));

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    PageControl1 = paginasDoPainel(PnCadastro);
    auto* pagina = new QWidget;
    PageControl1->addTab(pagina, QStringLiteral("Conta"));

    const auto M = Letras::Maiusculas, D = Letras::Digitos, L = Letras::Livres;
    const QString zero = QStringLiteral("0");
    auto edit = [pagina](const char* nome, int maximo, Letras letras, const QString& inicio = {}) {
        return novoCampo(pagina, nome, maximo, letras, inicio);
    };
    auto data = [pagina](const char* nome) { return novaData(pagina, nome); };
    EdtCodigo = edit("EdtCodigo", 0, D);
    EdtCodigo->setEnabled(false);
    EdtPesquisar = edit("EdtPesquisar", 0, L);
    EdtPesquisar->setToolTip(QStringLiteral("Digite o nome da descrição para pesquisar"));
    EdtDescricao = edit("EdtDescricao", 100, M);
    EdtEmissao = data("EdtEmissao");
    EdtVencimento = data("EdtVencimento");
    CmbForma = new QComboBox(pagina);
    CmbForma->setObjectName(QStringLiteral("CmbForma"));
    CmbForma->addItems({QStringLiteral("Dinheiro"), QStringLiteral("Débito"),
                        QStringLiteral("Crédito"), QStringLiteral("Pix"), QStringLiteral("Cheque"),
                        QStringLiteral("Outro")});
    EdtValorReceber = edit("EdtValorReceber", 50, L, zero);
    EdtValorRecebido = edit("EdtValorRecebido", 50, L, zero);
    for (QLineEdit* v : {EdtValorReceber, EdtValorRecebido})
        v->setAlignment(Qt::AlignRight);
    EdtBanco = edit("EdtBanco", 100, M);
    EdtFatura = edit("EdtFatura", 150, D, zero);
    EdtCheque = edit("EdtCheque", 50, D, zero);
    EdtRecebimento = data("EdtRecebimento");
    EdtCliente = edit("EdtCliente", 0, L);
    BtnCliente = novoBotao(pagina, "BtnCliente", QStringLiteral("Pesquisar"));
    EdtCliente->hide();
    BtnCliente->hide();

    auto* g = new QGridLayout(pagina);
    rotular(g, 0, 0, QStringLiteral("Código"), EdtCodigo);
    rotular(g, 0, 1, QStringLiteral("Pesquisar por:"), EdtPesquisar, 3);
    rotular(g, 2, 0, QStringLiteral("Descrição"), EdtDescricao, 2);
    rotular(g, 2, 2, QStringLiteral("Emissão"), EdtEmissao);
    rotular(g, 2, 3, QStringLiteral("Vencimento"), EdtVencimento);
    rotular(g, 4, 0, QStringLiteral("Forma Recebimento"), CmbForma);
    rotular(g, 4, 1, QStringLiteral("Valor à Receber"), EdtValorReceber);
    rotular(g, 4, 2, QStringLiteral("Valor Recebido"), EdtValorRecebido);
    rotular(g, 4, 3, QStringLiteral("Banco"), EdtBanco);
    rotular(g, 6, 0, QStringLiteral("N° Fatura"), EdtFatura);
    rotular(g, 6, 1, QStringLiteral("Nº Cheque"), EdtCheque);
    rotular(g, 6, 2, QStringLiteral("Data Recebimento"), EdtRecebimento);
    rotular(g, 6, 3, QStringLiteral("Cliente"), comBotao(pagina, EdtCliente, BtnCliente))->hide();
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);

    GridContasReceber = new QTableView(this);
    GridContasReceber->setObjectName(QStringLiteral("GridContasReceber"));
    GridContasReceber->setAccessibleName(QStringLiteral("Contas à receber"));
    btnNovo = novoBotao(this, "btnNovo", QStringLiteral("Novo"));
    btnAlterar = novoBotao(this, "btnAlterar", QStringLiteral("Alterar"));
    btnDeletar = novoBotao(this, "btnDeletar", QStringLiteral("Deletar"));
    BtnSalvar = novoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));
    montarCadastro(this, PnCadastro, GridContasReceber,
                   {btnNovo, btnAlterar, btnDeletar, BtnSalvar});
    resize(860, 560);

    ordemTab({EdtPesquisar, EdtDescricao, EdtEmissao, EdtVencimento, CmbForma, EdtValorReceber,
              EdtValorRecebido, EdtBanco, EdtFatura, EdtCheque, EdtRecebimento, btnNovo, btnAlterar,
              btnDeletar, BtnSalvar, GridContasReceber});
    EnterAsTab::install(this);
    formatarAoSair(this, {EdtValorReceber, EdtValorRecebido});

    m_ciclo = new CicloCadastro(this, DM->CdsContasReceber, UContasReceber::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar, btnDeletar);
    m_ciclo->setGrade(GridContasReceber,
                      {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                       {QStringLiteral("Descricao"), QStringLiteral("Descrição")}});
    m_ciclo->setPesquisa(EdtPesquisar, QStringLiteral("Descricao"));
    m_ciclo->campo(EdtCodigo, QStringLiteral("Codigo"));
    m_ciclo->campo(EdtDescricao, QStringLiteral("Descricao"));
    m_ciclo->campo(EdtEmissao, QStringLiteral("Emissao"));
    m_ciclo->campo(EdtVencimento, QStringLiteral("Vencimento"));
    m_ciclo->campo(EdtRecebimento, QStringLiteral("DataRecebimento"));
    m_ciclo->campo(EdtValorReceber, QStringLiteral("Valorareceber"),
                   CicloCadastro::Formato::Dinheiro);
    m_ciclo->campo(EdtValorRecebido, QStringLiteral("ValorRecebido"),
                   CicloCadastro::Formato::Dinheiro);
    m_ciclo->campo(EdtBanco, QStringLiteral("Banco"));
    m_ciclo->campo(EdtFatura, QStringLiteral("Fatura"));
    m_ciclo->campo(EdtCliente, QStringLiteral("CodCli"), CicloCadastro::Formato::Inteiro);
    m_ciclo->campo(EdtCheque, QStringLiteral("Numcheque"));
    for (QLineEdit* v : {EdtValorReceber, EdtValorRecebido})
        m_ciclo->conferir(v, Regra::Valor);
    m_ciclo->conferir(EdtCliente, Regra::Inteiro);
    m_ciclo->consultar = [] { return TContasReceberController().Consultar(); };
    m_ciclo->preencher = [this] { preencher(); };
    m_ciclo->limpar = [this] { limpar(); };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->aposGravar = [this](const QString& modo) {
        ResultSet& lista = DM->CdsContasReceber;
        if (modo == QLatin1String("Inserir"))
            lista.last(); // the new receivable (the list comes in key order)
        else if (lista.hasColumn(QStringLiteral("Codigo")))
            lista.locate(QStringLiteral("Codigo"), m_gravado);
    };
    m_ciclo->excluir = [this] {
        TContasReceberController c;
        c.ContasReceberModel().Codigo =
            DM->CdsContasReceber.field(QStringLiteral("Codigo")).asInteger();
        m_excluiu = c.Excluir();
        return m_excluiu;
    };
    m_ciclo->aposExcluir = [this] {
        if (m_excluiu)
            dialogs().message(this, QStringLiteral("Registro apagado com sucesso."), tilvar(),
                              Dialogs::Icon::Information);
    };
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (!m_ciclo->navegando())
            EdtDescricao->setFocus();
    });
    // A click on the list while entering or changing drops the edit: back to browsing, so
    // "Salvar" cannot store the typed text over the row just clicked.
    connect(GridContasReceber, &QTableView::clicked, this, [this] {
        if (!m_ciclo->navegando())
            m_ciclo->navegar();
    });
}

TFrmContasReceber::~TFrmContasReceber() {
    if (FrmContasReceber == this)
        FrmContasReceber = nullptr;
}

void TFrmContasReceber::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

void TFrmContasReceber::preencher() {
    for (QLineEdit* e : {EdtValorReceber, EdtValorRecebido, EdtFatura})
        zeroSeVazio(e);
    zeroSeVazio(EdtCliente, true);
    // The stored means, when it is one of the list's texts exactly; otherwise the choice stays.
    const ResultSet& lista = DM->CdsContasReceber;
    if (m_ciclo->temAtual() && lista.hasColumn(QStringLiteral("TipoPagamento"))) {
        const int i = CmbForma->findText(lista.field(QStringLiteral("TipoPagamento")).asString(),
                                         Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            CmbForma->setCurrentIndex(i);
    }
}

void TFrmContasReceber::limpar() {
    for (QLineEdit* e : {EdtCodigo, EdtDescricao, EdtBanco, EdtCliente})
        e->clear();
    for (DateEdit* d : {EdtEmissao, EdtVencimento, EdtRecebimento})
        d->clearDate();
    for (QLineEdit* e : {EdtValorReceber, EdtValorRecebido, EdtFatura, EdtCheque})
        e->setText(QStringLiteral("0"));
    PageControl1->setCurrentIndex(0);
    EdtDescricao->setFocus();
}

int TFrmContasReceber::gravar() {
    using R = CicloCadastro::Resultado;
    TContasReceberController c;
    TContasReceberModel& m = c.ContasReceberModel();
    // Everything is read before anything is sent: a date field that is not a date stops the
    // save with its conversion error, and the window stays in its mode.
    const bool inserir = UContasReceber::Modo == QLatin1String("Inserir");
    m.Codigo = !inserir && m_ciclo->temAtual()
                   ? DM->CdsContasReceber.field(QStringLiteral("Codigo")).asInteger()
                   : 0;
    m.Valorareceber = lerValorCampo(EdtValorReceber);
    m.ValorRecebido = lerValorCampo(EdtValorRecebido);
    m.Descricao = EdtDescricao->text();
    m.TipoPagamento = CmbForma->currentText();
    m.DataTransacao = TDateTime::now();
    m.NF.clear();
    m.Emissao = lerData(EdtEmissao);
    m.Vencimento = lerData(EdtVencimento);
    m.DataRecebimento = lerData(EdtRecebimento);
    m.Banco = EdtBanco->text();
    m.Fatura = EdtFatura->text();
    m.Numcheque = EdtCheque->text();
    m.CodCli = lerInteiro(EdtCliente);

    m_gravado = m.Codigo;
    const bool gravou = inserir ? c.Inserir() : c.Alterar();
    PageControl1->setCurrentIndex(0);
    return int(gravou ? R::Gravado : R::Falhou);
}
