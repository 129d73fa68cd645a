#include "finance/UContasPagar.h"

#include "app/AbrirJanela.h"
#include "app/CamposCadastro.h"
#include "app/CicloCadastro.h"
#include "controllers/UContasPagarController.h"
#include "data/DataModule.h"
#include "finance/CamposConta.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "pos/UConsultaVendedor.h"
#include "registries/UConsultaFornecedores.h"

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

TFrmContasPagar::TFrmContasPagar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmContasPagar"));
    setWindowTitle(QStringLiteral("Cadastro de Contas à Pagar"));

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
    EdtPacela = edit("EdtPacela", 2, M);
    EdtValorPagar = edit("EdtValorPagar", 50, L, zero);
    EdtValorPago = edit("EdtValorPago", 50, L, zero);
    for (QLineEdit* v : {EdtValorPagar, EdtValorPago})
        v->setAlignment(Qt::AlignRight);
    EdtBanco = edit("EdtBanco", 100, M);
    EdtPagamento = data("EdtPagamento");
    EdtFatura = edit("EdtFatura", 150, D, zero);
    edtPrazo = edit("edtPrazo", 50, D, zero);
    BtnFornecedor = novoBotao(pagina, "BtnFornecedor", QStringLiteral("Pesquisar"));
    BtnFuncionario = novoBotao(pagina, "BtnFuncionario", QStringLiteral("Pesquisar"));
    EdtFornecedor = edit("EdtFornecedor", 100, M);
    EdtFuncionario = edit("EdtFuncionario", 100, M);
    EdtCheque = edit("EdtCheque", 50, D, zero);

    auto* g = new QGridLayout(pagina);
    rotular(g, 0, 0, QStringLiteral("Código"), EdtCodigo);
    rotular(g, 0, 1, QStringLiteral("Pesquisar por:"), EdtPesquisar, 3);
    rotular(g, 2, 0, QStringLiteral("Descrição"), EdtDescricao, 2);
    rotular(g, 2, 2, QStringLiteral("Emissão"), EdtEmissao);
    rotular(g, 2, 3, QStringLiteral("Vencimento"), EdtVencimento);
    rotular(g, 4, 0, QStringLiteral("Parcela"), EdtPacela);
    rotular(g, 4, 1, QStringLiteral("Valor à Pagar"), EdtValorPagar);
    rotular(g, 4, 2, QStringLiteral("Valor Pago"), EdtValorPago);
    rotular(g, 4, 3, QStringLiteral("Banco"), EdtBanco);
    rotular(g, 6, 0, QStringLiteral("Pagamento"), EdtPagamento);
    rotular(g, 6, 1, QStringLiteral("N° Fatura"), EdtFatura);
    rotular(g, 6, 2, QStringLiteral("Prazo"), edtPrazo);
    rotular(g, 6, 3, QStringLiteral("Nº Cheque"), EdtCheque);
    rotular(g, 8, 0, QStringLiteral("Fornecedor"), comBotao(pagina, EdtFornecedor, BtnFornecedor),
            2)
        ->setBuddy(EdtFornecedor);
    rotular(g, 8, 2, QStringLiteral("Funcionário"),
            comBotao(pagina, EdtFuncionario, BtnFuncionario), 2)
        ->setBuddy(EdtFuncionario);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);

    GridContasPagar = new QTableView(this);
    GridContasPagar->setObjectName(QStringLiteral("GridContasPagar"));
    GridContasPagar->setAccessibleName(QStringLiteral("Contas à pagar"));
    btnNovo = novoBotao(this, "btnNovo", QStringLiteral("Novo"));
    btnAlterar = novoBotao(this, "btnAlterar", QStringLiteral("Alterar"));
    btnDeletar = novoBotao(this, "btnDeletar", QStringLiteral("Deletar"));
    BtnSalvar = novoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));
    montarCadastro(this, PnCadastro, GridContasPagar, {btnNovo, btnAlterar, btnDeletar, BtnSalvar});
    resize(900, 620);

    ordemTab({EdtPesquisar,   EdtDescricao,  EdtEmissao,     EdtVencimento, EdtPacela,
              EdtValorPagar,  EdtValorPago,  EdtBanco,       EdtPagamento,  EdtFatura,
              edtPrazo,       BtnFornecedor, BtnFuncionario, EdtFornecedor, EdtFuncionario,
              EdtCheque,      btnNovo,       btnAlterar,     btnDeletar,    BtnSalvar,
              GridContasPagar});
    EnterAsTab::install(this);
    formatarAoSair(this, {EdtValorPagar, EdtValorPago});

    m_ciclo = new CicloCadastro(this, DM->CdsContasPagar, UContasPagar::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar, btnDeletar);
    m_ciclo->setGrade(GridContasPagar, {});
    gradeLarga(GridContasPagar);
    m_ciclo->setPesquisa(EdtPesquisar, QStringLiteral("Descricao"));
    m_ciclo->campo(EdtCodigo, QStringLiteral("Codigo"));
    m_ciclo->campo(EdtDescricao, QStringLiteral("Descricao"));
    m_ciclo->campo(EdtEmissao, QStringLiteral("Emissao"));
    m_ciclo->campo(EdtVencimento, QStringLiteral("Vencimento"));
    m_ciclo->campo(EdtPagamento, QStringLiteral("DataPagamento"));
    m_ciclo->campo(EdtPacela, QStringLiteral("Parcela"));
    m_ciclo->campo(EdtBanco, QStringLiteral("Banco"));
    m_ciclo->campo(EdtValorPagar, QStringLiteral("ValoraPagar"), CicloCadastro::Formato::Dinheiro);
    m_ciclo->campo(EdtValorPago, QStringLiteral("ValorPago"), CicloCadastro::Formato::Dinheiro);
    m_ciclo->campo(EdtFatura, QStringLiteral("Fatura"));
    m_ciclo->campo(edtPrazo, QStringLiteral("Prazo"), CicloCadastro::Formato::Inteiro);
    m_ciclo->campo(EdtFornecedor, QStringLiteral("CodiFor"), CicloCadastro::Formato::Inteiro);
    m_ciclo->campo(EdtFuncionario, QStringLiteral("CodFunc"), CicloCadastro::Formato::Inteiro);
    m_ciclo->campo(EdtCheque, QStringLiteral("Numcheque"));
    for (QLineEdit* v : {EdtValorPagar, EdtValorPago})
        m_ciclo->conferir(v, Regra::Valor);
    for (QLineEdit* i : {edtPrazo, EdtFornecedor, EdtFuncionario})
        m_ciclo->conferir(i, Regra::Inteiro);
    m_ciclo->consultar = [] { return TContasPagarController().Consultar(); };
    m_ciclo->preencher = [this] { preencher(); };
    m_ciclo->limpar = [this] { limpar(); };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->aposGravar = [this](const QString& modo) {
        ResultSet& lista = DM->CdsContasPagar;
        if (modo == QLatin1String("Inserir"))
            lista.last(); // the new bill (the list comes in key order)
        else if (lista.hasColumn(QStringLiteral("Codigo")))
            lista.locate(QStringLiteral("Codigo"), m_gravado);
    };
    m_ciclo->excluir = [this] {
        TContasPagarController c;
        c.ContasPagarModel().Codigo =
            DM->CdsContasPagar.field(QStringLiteral("Codigo")).asInteger();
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
    connect(BtnFornecedor, &QPushButton::clicked, this, [this] { pesquisarFornecedor(); });
    connect(BtnFuncionario, &QPushButton::clicked, this, [this] { pesquisarFuncionario(); });
}

TFrmContasPagar::~TFrmContasPagar() {
    if (FrmContasPagar == this)
        FrmContasPagar = nullptr;
}

void TFrmContasPagar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

void TFrmContasPagar::preencher() {
    for (QLineEdit* e : {EdtValorPagar, EdtValorPago, EdtFatura})
        zeroSeVazio(e);
    for (QLineEdit* e : {edtPrazo, EdtFornecedor, EdtFuncionario})
        zeroSeVazio(e, true);
}

void TFrmContasPagar::limpar() {
    for (QLineEdit* e :
         {EdtCodigo, EdtDescricao, EdtPacela, EdtBanco, EdtFornecedor, EdtFuncionario})
        e->clear();
    for (DateEdit* d : {EdtEmissao, EdtVencimento, EdtPagamento})
        d->clearDate();
    for (QLineEdit* e : {EdtValorPagar, EdtValorPago, EdtFatura, edtPrazo, EdtCheque})
        e->setText(QStringLiteral("0"));
    PageControl1->setCurrentIndex(0);
    EdtDescricao->setFocus();
}

int TFrmContasPagar::gravar() {
    using R = CicloCadastro::Resultado;
    TContasPagarController c;
    TContasPagarModel& m = c.ContasPagarModel();
    // Everything is read before anything is sent: a field that is not a date or an integer
    // stops the save with its conversion error, and the window stays in its mode.
    const bool inserir = UContasPagar::Modo == QLatin1String("Inserir");
    m.Codigo = !inserir && m_ciclo->temAtual()
                   ? DM->CdsContasPagar.field(QStringLiteral("Codigo")).asInteger()
                   : 0;
    m.Descricao = EdtDescricao->text();
    m.Emissao = lerData(EdtEmissao);
    m.Vencimento = lerData(EdtVencimento);
    m.DataPagamento = lerData(EdtPagamento);
    m.Parcela = EdtPacela->text();
    m.Banco = EdtBanco->text();
    m.Fatura = EdtFatura->text();
    m.Numcheque = EdtCheque->text();
    m.ValoraPagar = lerValorCampo(EdtValorPagar);
    m.ValorPago = lerValorCampo(EdtValorPago);
    m.Prazo = lerInteiro(edtPrazo);
    m.CodiFor = lerInteiro(EdtFornecedor);
    m.CodFunc = lerInteiro(EdtFuncionario);

    m_gravado = m.Codigo;
    const bool gravou = inserir ? c.Inserir() : c.Alterar();
    PageControl1->setCurrentIndex(0);
    return int(gravou ? R::Gravado : R::Falhou);
}

void TFrmContasPagar::pesquisarFornecedor() {
    UConsultaFornecedores::Tela = QStringLiteral("Fornecedor");
    TFrmConsultaFornecedores* picker = nullptr;
    abrirJanela(this, picker);
}

void TFrmContasPagar::pesquisarFuncionario() {
    UConsultaVendedor::Tela = QStringLiteral("ContasPagar");
    abrirJanela(this, FrmConsultaVendedor);
}
