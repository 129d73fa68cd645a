#include "catalogue/UConsultaProduto.h"

#include "app/CamposCadastro.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UMovimentoEstoque.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "pos/EstadoVenda.h"

#include "pos/UPedido.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmConsultaProduto::TFrmConsultaProduto(QWidget* parent)
    : JanelaConsulta(parent, "FrmConsultaProduto", QStringLiteral("Pesquisar Produto")) {
    // A failed load shows the list as it was.
    setFonte(&DM->CdsConsultaEmbPdv, [] { TProdutoController().ConsultarEmbPdv(); });
    EdtNome = campoBusca("EdtNome", QStringLiteral("Digite o Nome do Produto"),
                         QStringLiteral("Descricao"));
    BtnPesquisar = botaoBusca("BtnPesquisar", QStringLiteral("Pesquisar"));
    BtnPesquisar->setEnabled(false);
    GridClientes = grade("GridClientes", QStringLiteral("Produtos"),
                         {{QStringLiteral("CodigoBarras"), QStringLiteral("Codigo de Barras")},
                          {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                          {QStringLiteral("Embalagem"), QStringLiteral("Unidade")}});
    GridClientes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridClientes->horizontalHeader()->setStretchLastSection(true);
    montar(680, 420);
    // Leaving the search field goes to "Confirmar"; the list stays reachable after it.
    ordemTab({EdtNome, BtnConfirmar, GridClientes});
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
