#include "catalogue/UContagemEstoque.h"

#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/SaidaCampo.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Centres the count columns of the grid.
class Centralizado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

QByteArray cp1252(const QString& texto) {
    return codepage::encode(texto, CodePage::CP1252);
}

// Moves the list to the product's row; false when the list lacks it.
bool localizar(ResultSet& lista, int produto) {
    return lista.hasColumn(QStringLiteral("Codigo")) &&
           lista.locate(QStringLiteral("Codigo"), produto);
}

} // namespace

TFrmContagemEstoque::TFrmContagemEstoque(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmContagemEstoque"));
    setWindowTitle(QStringLiteral("Contagem do Estoque"));

    EdtCodBarras = new QLineEdit(this);
    EdtCodBarras->setObjectName(QStringLiteral("EdtCodBarras"));
    EdtCodBarras->setMaxLength(100);
    EdtCodBarras->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), EdtCodBarras));
    campoMaiusculo(EdtCodBarras);
    auto* lblCodBarras = new QLabel(QStringLiteral("Código de Barras"), this);
    lblCodBarras->setBuddy(EdtCodBarras);

    GridContagem = new QTableView(this);
    GridContagem->setObjectName(QStringLiteral("GridContagem"));
    GridContagem->setAccessibleName(QStringLiteral("Contagem"));
    gradeSomenteLeitura(GridContagem);
    GridContagem->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_modelo = new ResultSetModel(&DM->CdsContagemEstoque, this);
    using F = ResultSetModel::Format;
    m_modelo->setColumns(
        {{QStringLiteral("Descricao"), QStringLiteral("Descrição"), F::Text},
         {QStringLiteral("EstoqueAtual"), QStringLiteral("Estoque Atual"), F::Quantity},
         {QStringLiteral("Contagem"), QStringLiteral("Contagem"), F::Integer},
         {QStringLiteral("Diferenca"), QStringLiteral("Diferença"), F::Quantity}});
    m_modelo->bindView(GridContagem);
    auto* centro = new Centralizado(GridContagem);
    for (int c = 1; c <= 3; ++c)
        GridContagem->setItemDelegateForColumn(c, centro);
    QHeaderView* cabecalho = GridContagem->horizontalHeader();
    cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 3; ++c) {
        cabecalho->setSectionResizeMode(c, QHeaderView::Fixed);
        GridContagem->setColumnWidth(c, 110);
    }

    btnDeletar = new QPushButton(QStringLiteral("Limpar a Contagem"), this);
    btnDeletar->setObjectName(QStringLiteral("btnDeletar"));
    BtnExportar = new QPushButton(QStringLiteral("Importar Planilha"), this);
    BtnExportar->setObjectName(QStringLiteral("BtnExportar"));
    for (QPushButton* b : {btnDeletar, BtnExportar})
        b->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    auto* campo = new QVBoxLayout;
    campo->addWidget(lblCodBarras);
    campo->addWidget(EdtCodBarras);
    topo->addLayout(campo, 1);
    topo->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnDeletar);
    botoes->addWidget(BtnExportar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(GridContagem, 1);
    raiz->addLayout(botoes);
    resize(720, 480);

    setTabOrder(EdtCodBarras, GridContagem);
    setTabOrder(GridContagem, btnDeletar);
    setTabOrder(btnDeletar, BtnExportar);
    EnterAsTab::install(this);
    EdtCodBarras->installEventFilter(this);
    GridContagem->installEventFilter(this);

    connect(btnDeletar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { LimparContagem(); }); });
    connect(BtnExportar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { ExportarPlanilha(); }); });

    // A failed load keeps the list as it was.
    TProdutoController().EstoqueAtual();
}

void TFrmContagemEstoque::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        EdtCodBarras->setFocus();
}

bool TFrmContagemEstoque::eventFilter(QObject* o, QEvent* e) {
    if (o == EdtCodBarras && saiuDoCampo(e) && isVisible())
        runGuarded(this, [this] { RegistrarContagem(); });
    // The list is for looking: entering it hands the focus back to the barcode field.
    if (o == GridContagem && e->type() == QEvent::FocusIn)
        EdtCodBarras->setFocus(Qt::OtherFocusReason);
    return QDialog::eventFilter(o, e);
}

void TFrmContagemEstoque::RegistrarContagem() {
    const QString barras = EdtCodBarras->text();
    if (barras.isEmpty())
        return;
    TProdutoController controller;
    TProdutoModel& m = controller.ProdutoModel();
    m.CodigoBarras = barras;
    ResultSet& lista = DM->CdsContagemEstoque;
    // A product the loaded list lacks (registered since it loaded) gets one reload; a scan is
    // never counted against whichever row happens to be current.
    const bool achou = controller.PesquisaProdutoContagem() &&
                       (localizar(lista, m.RetornoContagem) ||
                        (controller.EstoqueAtual() && localizar(lista, m.RetornoContagem)));
    if (!achou) {
        dialogs().message(this, QStringLiteral("Produto não encontrado !"),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return;
    }
    const int produto = m.RetornoContagem;
    const double atual = lista.field(QStringLiteral("EstoqueAtual")).asFloat(); // kg: 3 decimals
    const int total = lista.field(QStringLiteral("Contagem")).asInteger() + m.QuantContagem;
    m.Contagem = m.QuantContagem;
    m.Diferenca = total - atual;
    m.CodEmbalagem = lista.field(QStringLiteral("Codigo")).asInteger();
    // A refused count shows nothing: the reloaded list shows the count unchanged.
    controller.ContagemEstoque();
    controller.EstoqueAtual();
    localizar(lista, produto); // the counted product stays in view
    EdtCodBarras->clear();
}

void TFrmContagemEstoque::LimparContagem() {
    TProdutoController controller;
    controller.LimparContagem();
    controller.EstoqueAtual();
    EdtCodBarras->setFocus(Qt::OtherFocusReason);
}

QString TFrmContagemEstoque::ArquivoContagem() {
    return QDir::current().filePath(QStringLiteral("Contagem.csv"));
}

QByteArray TFrmContagemEstoque::TextoContagem() const {
    const QByteArray fimDeLinha = "\r\n";
    const QList<ResultSetModel::ColumnSpec>& colunas = m_modelo->columns();
    // Encoded piece by piece: the page's table turns a tab inside a text into a blank.
    QByteArrayList titulos;
    for (const auto& c : colunas)
        titulos << cp1252(c.title);
    QByteArray texto = titulos.join('\t') + fimDeLinha;
    const ResultSet& lista = DM->CdsContagemEstoque;
    for (int linha = 0; linha < lista.rowCount(); ++linha) {
        for (const auto& c : colunas) {
            const FieldRef valor = lista.fieldAt(linha, lista.columnIndex(c.field));
            if (!valor.isNull()) {
                QString t = ResultSetModel::formatValue(valor, c.format, c.decimals);
                t.replace(u'"', QStringLiteral("\"\""));
                texto += '"' + cp1252(t) + '"';
            }
            texto += '\t';
        }
        texto += fimDeLinha;
    }
    return texto;
}

void TFrmContagemEstoque::ExportarPlanilha() {
    const QString caminho = ArquivoContagem();
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(TextoContagem()) < 0 ||
        !arquivo.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(QDir::toNativeSeparators(caminho), arquivo.errorString())
                                     .toStdString());
    dialogs().message(this, QStringLiteral("Planilha importada com sucesso!"),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Information);
}
