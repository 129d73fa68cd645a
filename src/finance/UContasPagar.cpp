/*
 * Accounts-payable window. It adds the installment, the two amounts, the payment date, the term,
 * and supplier and employee codes with picker buttons to the shared CadastroConta page, and binds
 * each to a list column. The save, delete and query hooks go through TContasPagarController:
 * gravarConta copies every field into the controller's model and then calls Inserir or Alterar.
 * The global FrmContasPagar is cleared in the destructor only when it points at this window.
 */
#include "finance/UContasPagar.h"

#include "kit/AbrirJanela.h"
#include "kit/CamposCadastro.h"
#include "controllers/UContasPagarController.h"
#include "data/DataModule.h"
#include "finance/CamposConta.h"
#include "platform/DateEdit.h"
#include "pos/UConsultaVendedor.h"
#include "registries/UConsultaFornecedores.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmContasPagar::TFrmContasPagar(QWidget* parent)
    : CadastroConta(parent, "FrmContasPagar", QStringLiteral("Cadastro de Contas à Pagar"),
                    DM->CdsContasPagar, UContasPagar::Modo) {
    QWidget* p = pagina();
    const QString zero = QStringLiteral("0");
    EdtPacela = novoCampo(p, "EdtPacela", 2, Letras::Maiusculas);
    // novoValor can be used here because the base constructor has already created the page and the
    // cycle.
    EdtValorPagar = novoValor("EdtValorPagar", QStringLiteral("ValoraPagar"));
    EdtValorPago = novoValor("EdtValorPago", QStringLiteral("ValorPago"));
    EdtPagamento = novaData(p, "EdtPagamento");
    edtPrazo = novoCampo(p, "edtPrazo", 50, Letras::Digitos, zero);
    BtnFornecedor = novoBotao(p, "BtnFornecedor", QStringLiteral("Pesquisar"));
    BtnFuncionario = novoBotao(p, "BtnFuncionario", QStringLiteral("Pesquisar"));
    EdtFornecedor = novoCampo(p, "EdtFornecedor", 100, Letras::Maiusculas);
    EdtFuncionario = novoCampo(p, "EdtFuncionario", 100, Letras::Maiusculas);

    CicloCadastro* c = ciclo();
    c->campo(EdtPagamento, QStringLiteral("DataPagamento"));
    c->campo(EdtPacela, QStringLiteral("Parcela"));
    // Term and both codes are bound as integers and checked as integers before a save.
    c->campo(edtPrazo, QStringLiteral("Prazo"), CicloCadastro::Formato::Inteiro);
    c->campo(EdtFornecedor, QStringLiteral("CodiFor"), CicloCadastro::Formato::Inteiro);
    c->campo(EdtFuncionario, QStringLiteral("CodFunc"), CicloCadastro::Formato::Inteiro);
    for (QLineEdit* i : {edtPrazo, EdtFornecedor, EdtFuncionario})
        c->conferir(i, Regra::Inteiro);

    GridContasPagar = new QTableView(this);
    GridContasPagar->setObjectName(QStringLiteral("GridContasPagar"));
    GridContasPagar->setAccessibleName(QStringLiteral("Contas à pagar"));
    // Empty column list: the grid shows every column of the set. The cells fill the page in rows
    // of four: installment, both amounts and bank; payment, invoice, term and cheque; then
    // supplier and employee, each two cells wide.
    montar(GridContasPagar, {},
           {{QStringLiteral("Parcela"), EdtPacela},
            {QStringLiteral("Valor à Pagar"), EdtValorPagar},
            {QStringLiteral("Valor Pago"), EdtValorPago},
            {QStringLiteral("Banco"), EdtBanco},
            {QStringLiteral("Pagamento"), EdtPagamento},
            {QStringLiteral("N° Fatura"), EdtFatura},
            {QStringLiteral("Prazo"), edtPrazo},
            {QStringLiteral("Nº Cheque"), EdtCheque},
            {QStringLiteral("Fornecedor"), comBotao(p, EdtFornecedor, BtnFornecedor), 2},
            {QStringLiteral("Funcionário"), comBotao(p, EdtFuncionario, BtnFuncionario), 2}},
           {EdtPesquisar, EdtDescricao, EdtEmissao, EdtVencimento, EdtPacela, EdtValorPagar,
            EdtValorPago, EdtBanco, EdtPagamento, EdtFatura, edtPrazo, BtnFornecedor,
            BtnFuncionario, EdtFornecedor, EdtFuncionario, EdtCheque, btnNovo, btnAlterar,
            btnDeletar, BtnSalvar, GridContasPagar},
           900, 620);
    gradeLarga(GridContasPagar);

    connect(BtnFornecedor, &QPushButton::clicked, this, [this] { pesquisarFornecedor(); });
    connect(BtnFuncionario, &QPushButton::clicked, this, [this] { pesquisarFuncionario(); });
}

TFrmContasPagar::~TFrmContasPagar() {
    // Clears the global only if it still points here, so a newer window's pointer is kept.
    if (FrmContasPagar == this)
        FrmContasPagar = nullptr;
}

bool TFrmContasPagar::consultar() {
    return TContasPagarController().Consultar();
}

void TFrmContasPagar::preencherConta() {
    for (QLineEdit* e : {edtPrazo, EdtFornecedor, EdtFuncionario})
        zeroSeVazio(e, true);
}

void TFrmContasPagar::limparConta() {
    for (QLineEdit* e : {EdtPacela, EdtFornecedor, EdtFuncionario})
        e->clear();
    EdtPagamento->clearDate();
    edtPrazo->setText(QStringLiteral("0"));
}

bool TFrmContasPagar::gravarConta(bool inserir, int codigo) {
    TContasPagarController c;
    TContasPagarModel& m = c.ContasPagarModel();
    // 0 for a new account.
    m.Codigo = codigo;
    m.Descricao = EdtDescricao->text();
    // Every field is read before Inserir or Alterar, so a date or integer that fails to convert
    // stops the save before anything is sent.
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
    // The controller's result is what gravar turns into Gravado or Falhou.
    return inserir ? c.Inserir() : c.Alterar();
}

bool TFrmContasPagar::excluirConta(int codigo) {
    TContasPagarController c;
    c.ContasPagarModel().Codigo = codigo;
    return c.Excluir();
}

void TFrmContasPagar::pesquisarFornecedor() {
    // Sets the shared Tela marker, then opens the supplier picker through a local pointer; the
    // employee picker below uses the global FrmConsultaVendedor instead.
    UConsultaFornecedores::Tela = QStringLiteral("Fornecedor");
    TFrmConsultaFornecedores* picker = nullptr;
    abrirJanela(this, picker);
}

void TFrmContasPagar::pesquisarFuncionario() {
    UConsultaVendedor::Tela = QStringLiteral("ContasPagar");
    abrirJanela(this, FrmConsultaVendedor);
}
