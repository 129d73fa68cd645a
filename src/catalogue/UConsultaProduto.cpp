#include "catalogue/UConsultaProduto.h"

#include "kit/CamposCadastro.h"
#include "catalogue/CatalogoPdv.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UMovimentoEstoque.h"
#include "data/DataModule.h"
#include "platform/ErrorHandler.h"
#include "pos/EstadoVenda.h"

#include "pos/UPedido.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmConsultaProduto::TFrmConsultaProduto(QWidget* parent)
    : JanelaConsulta(parent, "FrmConsultaProduto", QStringLiteral("Pesquisar Produto")) {
    // The set shown is filled from the kept list, not by a call at the first showing.
    setFonte(&DM->CdsConsultaEmbPdv);
    EdtNome = campoBusca("EdtNome", QStringLiteral("Digite o Nome do Produto"), QString());
    BtnPesquisar = botaoBusca("BtnPesquisar", QStringLiteral("Pesquisar"));
    BtnPesquisar->setEnabled(false);
    GridClientes = grade("GridClientes", QStringLiteral("Produtos"),
                         {{QStringLiteral("CodigoBarras"), QStringLiteral("Codigo de Barras")},
                          {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                          {QStringLiteral("Embalagem"), QStringLiteral("Unidade")}});
    GridClientes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridClientes->horizontalHeader()->setStretchLastSection(true);
    montar(680, 420);
    LblSituacao = new QLabel(this);
    LblSituacao->setObjectName(QStringLiteral("LblSituacao"));
    LblSituacao->hide();
    if (auto* root = qobject_cast<QBoxLayout*>(layout()))
        root->insertWidget(1, LblSituacao); // between the search row and the list
    // Leaving the search field goes to "Confirmar"; the list stays reachable after it.
    ordemTab({EdtNome, BtnConfirmar, GridClientes});
    connect(EdtNome, &QLineEdit::textChanged, this, &TFrmConsultaProduto::pesquisar);
}

void TFrmConsultaProduto::showEvent(QShowEvent* e) {
    JanelaConsulta::showEvent(e);
    if (!m_aberto) {
        m_aberto = true;
        lerListaGuardada();
    }
}

void TFrmConsultaProduto::lerListaGuardada() {
    CatalogoPdv& catalogo = CatalogoPdv::instancia();
    connect(&catalogo, &CatalogoPdv::listaPronta, this, &TFrmConsultaProduto::mostrarLista);
    connect(&catalogo, &CatalogoPdv::falhou, this, [this](const QString& motivo) {
        // The list shown (if any) stays; the cashier reads why it is not current.
        LblSituacao->setText(QStringLiteral("Não foi possível ler a lista de produtos: ") + motivo);
        LblSituacao->show();
    });
    if (catalogo.lista())
        mostrarLista();
    // One cheap call tells whether the kept list is still the catalogue's; a failed call keeps
    // what is shown.
    bool atual = false;
    runGuarded(this, [&] { atual = catalogo.lista() && catalogo.listaEstaAtual(); });
    if (!atual) {
        LblSituacao->setText(catalogo.lista() ? QStringLiteral("Atualizando a lista de produtos...")
                                              : QStringLiteral("Carregando a lista de produtos..."));
        LblSituacao->show();
        catalogo.atualizar();
    }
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
    const ResultSet& lista = *this->lista();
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
