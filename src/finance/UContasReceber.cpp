#include "finance/UContasReceber.h"

#include "kit/CamposCadastro.h"
#include "controllers/UContasReceberController.h"
#include "data/DataModule.h"
#include "finance/CamposConta.h"
#include "platform/DateEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmContasReceber::TFrmContasReceber(QWidget* parent)
    : CadastroConta(parent, "FrmContasReceber", QStringLiteral("Cadastro de Contas à Receber"),
                    DM->CdsContasReceber, UContasReceber::Modo) {
    QWidget* p = pagina();
    CmbForma = new QComboBox(p);
    CmbForma->setObjectName(QStringLiteral("CmbForma"));
    CmbForma->addItems({QStringLiteral("Dinheiro"), QStringLiteral("Débito"),
                        QStringLiteral("Crédito"), QStringLiteral("Pix"), QStringLiteral("Cheque"),
                        QStringLiteral("Outro")});
    EdtValorReceber = novoValor("EdtValorReceber", QStringLiteral("Valorareceber"));
    EdtValorRecebido = novoValor("EdtValorRecebido", QStringLiteral("ValorRecebido"));
    EdtRecebimento = novaData(p, "EdtRecebimento");
    EdtCliente = novoCampo(p, "EdtCliente", 0, Letras::Livres);
    BtnCliente = novoBotao(p, "BtnCliente", QStringLiteral("Pesquisar"));

    CicloCadastro* c = ciclo();
    c->campo(EdtRecebimento, QStringLiteral("DataRecebimento"));
    c->campo(EdtCliente, QStringLiteral("CodCli"), CicloCadastro::Formato::Inteiro);
    c->conferir(EdtCliente, Regra::Inteiro);

    GridContasReceber = new QTableView(this);
    GridContasReceber->setObjectName(QStringLiteral("GridContasReceber"));
    GridContasReceber->setAccessibleName(QStringLiteral("Contas à receber"));
    montar(GridContasReceber,
           {{QStringLiteral("Codigo"), QStringLiteral("Código")},
            {QStringLiteral("Descricao"), QStringLiteral("Descrição")}},
           {{QStringLiteral("Forma Recebimento"), CmbForma},
            {QStringLiteral("Valor à Receber"), EdtValorReceber},
            {QStringLiteral("Valor Recebido"), EdtValorRecebido},
            {QStringLiteral("Banco"), EdtBanco},
            {QStringLiteral("N° Fatura"), EdtFatura},
            {QStringLiteral("Nº Cheque"), EdtCheque},
            {QStringLiteral("Data Recebimento"), EdtRecebimento},
            {QStringLiteral("Cliente"), comBotao(p, EdtCliente, BtnCliente), 1, true}},
           {EdtPesquisar, EdtDescricao, EdtEmissao, EdtVencimento, CmbForma, EdtValorReceber,
            EdtValorRecebido, EdtBanco, EdtFatura, EdtCheque, EdtRecebimento, btnNovo, btnAlterar,
            btnDeletar, BtnSalvar, GridContasReceber},
           860, 560);

    // A click on the list while entering or changing drops the edit: back to browsing, so
    // "Salvar" cannot store the typed text over the row just clicked.
    connect(GridContasReceber, &QTableView::clicked, this, [this] {
        if (!ciclo()->navegando())
            ciclo()->navegar();
    });
}

TFrmContasReceber::~TFrmContasReceber() {
    if (FrmContasReceber == this)
        FrmContasReceber = nullptr;
}

bool TFrmContasReceber::consultar() {
    return TContasReceberController().Consultar();
}

void TFrmContasReceber::preencherConta() {
    zeroSeVazio(EdtCliente, true);
    // The stored means, when it is one of the list's texts exactly; otherwise the choice stays.
    const ResultSet& lista = ciclo()->lista();
    if (ciclo()->temAtual() && lista.hasColumn(QStringLiteral("TipoPagamento"))) {
        const int i = CmbForma->findText(lista.field(QStringLiteral("TipoPagamento")).asString(),
                                         Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            CmbForma->setCurrentIndex(i);
    }
}

void TFrmContasReceber::limparConta() {
    EdtCliente->clear();
    EdtRecebimento->clearDate();
}

bool TFrmContasReceber::gravarConta(bool inserir, int codigo) {
    TContasReceberController c;
    TContasReceberModel& m = c.ContasReceberModel();
    m.Codigo = codigo;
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
    return inserir ? c.Inserir() : c.Alterar();
}

bool TFrmContasReceber::excluirConta(int codigo) {
    TContasReceberController c;
    c.ContasReceberModel().Codigo = codigo;
    return c.Excluir();
}
