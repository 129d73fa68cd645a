#include "catalogue/UConsultaProduto.h"

#include "catalogue/CatalogoPdv.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UMovimentoEstoque.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "pos/EstadoVenda.h"

#include "pos/UPedido.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmConsultaProduto::TFrmConsultaProduto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaProduto"));
    setWindowTitle(QStringLiteral("Pesquisar Produto"));

    EdtNome = new QLineEdit(this);
    EdtNome->setObjectName(QStringLiteral("EdtNome"));
    EdtNome->setMaxLength(100);
    campoMaiusculo(EdtNome);
    auto* lblNome = new QLabel(QStringLiteral("Digite o Nome do Produto"), this);
    lblNome->setBuddy(EdtNome);
    BtnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    BtnPesquisar->setObjectName(QStringLiteral("BtnPesquisar"));
    BtnPesquisar->setEnabled(false);

    GridClientes = new QTableView(this);
    GridClientes->setObjectName(QStringLiteral("GridClientes"));
    GridClientes->setAccessibleName(QStringLiteral("Produtos"));
    gradeSomenteLeitura(GridClientes);
    GridClientes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridClientes->horizontalHeader()->setStretchLastSection(true);
    m_modelo = new ResultSetModel(&DM->CdsConsultaEmbPdv, this);
    m_modelo->setColumns({{QStringLiteral("CodigoBarras"), QStringLiteral("Codigo de Barras")},
                          {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                          {QStringLiteral("Embalagem"), QStringLiteral("Unidade")}});
    m_modelo->bindView(GridClientes);

    LblSituacao = new QLabel(this);
    LblSituacao->setObjectName(QStringLiteral("LblSituacao"));
    LblSituacao->hide();

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    for (QPushButton* b : {BtnConfirmar, BtnPesquisar})
        b->setAutoDefault(false);

    auto* busca = new QHBoxLayout;
    busca->addWidget(EdtNome, 1);
    busca->addWidget(BtnPesquisar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblNome);
    root->addLayout(busca);
    root->addWidget(LblSituacao);
    root->addWidget(GridClientes, 1);
    root->addLayout(botoes);
    resize(680, 420);

    // Leaving the search field goes to "Confirmar"; the list stays reachable after it.
    setTabOrder(EdtNome, BtnConfirmar);
    setTabOrder(BtnConfirmar, GridClientes);
    EnterAsTab::install(this);

    connect(EdtNome, &QLineEdit::textChanged, this, &TFrmConsultaProduto::pesquisar);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
    ligarPesquisa(EdtNome, GridClientes, [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmConsultaProduto::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        CatalogoPdv& catalogo = CatalogoPdv::instancia();
        connect(&catalogo, &CatalogoPdv::listaPronta, this, &TFrmConsultaProduto::mostrarLista);
        connect(&catalogo, &CatalogoPdv::falhou, this, [this](const QString& motivo) {
            // The list shown (if any) stays; the cashier reads why it is not current.
            LblSituacao->setText(QStringLiteral("Não foi possível ler a lista de produtos: ") +
                                 motivo);
            LblSituacao->show();
        });
        if (catalogo.lista())
            mostrarLista();
        // One cheap call tells whether the kept list is still the catalogue's; a failed call
        // keeps what is shown.
        bool atual = false;
        runGuarded(this, [&] { atual = catalogo.lista() && catalogo.listaEstaAtual(); });
        if (!atual) {
            LblSituacao->setText(catalogo.lista()
                                     ? QStringLiteral("Atualizando a lista de produtos...")
                                     : QStringLiteral("Carregando a lista de produtos..."));
            LblSituacao->show();
            catalogo.atualizar();
        }
    }
    EdtNome->setFocus();
}


void TFrmConsultaProduto::mostrarLista() {
    m_lista = CatalogoPdv::instancia().lista();
    if (!m_lista)
        return;
    LblSituacao->hide();
    DM->CdsConsultaEmbPdv.load(m_lista->dados); // shares the rows, copies nothing
    if (!EdtNome->text().isEmpty())
        pesquisar(EdtNome->text()); // what was typed while the list was read
}

void TFrmConsultaProduto::pesquisar(const QString& texto) {
    // No match (or no list yet): the current row stays.
    if (!m_lista)
        return;
    const int linha = m_lista->linhaDoPrefixo(texto);
    if (linha >= 0)
        DM->CdsConsultaEmbPdv.setCurrentRow(linha);
}

void TFrmConsultaProduto::Confirmar() {
    const ResultSet& lista = DM->CdsConsultaEmbPdv;
    // An empty list hands back an empty barcode (and 0), which the opener treats as not found.
    auto campo = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome) : FieldRef(FieldType::String, {});
    };
    const QString codigoBarras = campo("CodigoBarras").asString();

    if (UConsultaProduto::Entrada) {
        if (FrmMovimentoEstoque)
            FrmMovimentoEstoque->EdtCodBarras->setText(codigoBarras);
    } else if (UConsultaProduto::ConsultaPreco) {
        if (FrmConsultaPreco)
            FrmConsultaPreco->EdtCodBarras->setText(codigoBarras);
    } else {
        Venda::Produto = campo("Codigo").asInteger();
        Venda::PrecoVenda = campo("Valor").asFloat();
        if (FrmPedido)
            FrmPedido->EdtCodBarras->setText(codigoBarras);
    }
    accept();
}

void TFrmConsultaProduto::done(int r) {
    UConsultaProduto::Entrada = false;
    UConsultaProduto::ConsultaPreco = false;
    QDialog::done(r);
}
