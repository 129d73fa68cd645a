// The product window's construction: its controls, the description and general tabs, the
// picture and the supplier picker.
#include "catalogue/UProduto.h"

#include "kit/CamposCadastro.h"
#include "kit/CicloCadastro.h"
#include "catalogue/UProdutoCampos.h"
#include "controllers/UProdutoController.h"
#include "platform/Campos.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "pos/UChamaImagem.h"
#include "registries/UConsultaFornecedores.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace produto;

// The tabs are built first because their builders create btnImagem and BitBtn2, which are
// connected further down.
TFrmProduto::TFrmProduto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmProduto"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    PageControl1 = new QTabWidget(PnCadastro);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(montarAbaDescricao(), QStringLiteral("Descrição"));
    PageControl1->addTab(montarAbaGerais(), QStringLiteral("Fornecedor e Gerais"));
    PageControl1->addTab(montarAbaFiscais(), QStringLiteral("Dados Fiscais"));
    PageControl1->addTab(montarAbaCustos(), QStringLiteral("Custos"));
    // Each name in kZeros is looked up by object name with edit(), so it must match a name given
    // to novoEdit in a tab builder.
    for (const char* nome : kZeros)
        edit(QLatin1String(nome))->setText(QStringLiteral("0"));
    auto* painel = new QVBoxLayout(PnCadastro);
    painel->setContentsMargins(0, 0, 0, 0);
    painel->addWidget(PageControl1);

    GridProduto = new QTableView(this);
    GridProduto->setObjectName(QStringLiteral("GridProduto"));
    GridProduto->setAccessibleName(QStringLiteral("Produtos"));

    btnNovo = new QPushButton(QStringLiteral("Novo"), this);
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    BtnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    // With autoDefault off, Enter on a focused button does not press it as the dialog default.
    for (QPushButton* b : {btnNovo, btnAlterar, BtnSalvar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }

    auto* root = new QVBoxLayout(this);
    root->addWidget(PnCadastro);
    root->addWidget(GridProduto, 1);
    root->addLayout(botoes);
    resize(900, 680);

    EnterAsTab::install(this);
    edit(QStringLiteral("edtCustoFinal"))->installEventFilter(this);
    connect(btnImagem, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { InserirImagem(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { PesquisarFornecedor(); }); });

    // This runs before the load below, which uses m_ciclo.
    configurarCiclo();

    // On creation: load the list and show its first product.
    TProdutoController c;
    // tela is the controller's answer for loading the list. Only a loaded list gets its first
    // product shown, and Modo starts empty.
    UProduto::tela = c.Consulta();
    UProduto::Modo.clear();
    m_ciclo->navegar();
    if (UProduto::tela)
        m_ciclo->mostrarAtual();
    // The first window registers itself as FrmProduto. The destructor clears the pointer only if
    // it is this window, so a second window neither takes nor removes the first one's place.
    if (!FrmProduto)
        FrmProduto = this; // the supplier picker writes into this window
}

TFrmProduto::~TFrmProduto() {
    if (FrmProduto == this)
        FrmProduto = nullptr;
}

// A maximo of 0 or less leaves the QLineEdit's default maximum length.
QLineEdit* TFrmProduto::novoEdit(const QString& nome, int maximo) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

QLineEdit* TFrmProduto::edit(const QString& nome) const {
    // findChild searches all descendants and returns nullptr when no line edit has this name.
    return findChild<QLineEdit*>(nome);
}

// Lays the fields out porLinha per row, each label above its field. With porLinha 2, field i = 3
// has its label at row 2, column 1 and the field at row 3. After six fields i is 6, so (6 + 1) / 2
// * 2 = 6, and row 6 takes the spare height below the fields.
void produto::grade(QGridLayout* g, const QList<std::pair<QString, QWidget*>>& campos, int porLinha) {
    int i = 0;
    for (const auto& [titulo, campo] : campos) {
        // The label has no parent here and is reparented when the layout is installed on its
        // widget.
        auto* rotulo = new QLabel(titulo);
        g->addWidget(rotulo, (i / porLinha) * 2, i % porLinha);
        g->addWidget(campo, (i / porLinha) * 2 + 1, i % porLinha);
        nomearCampo(rotulo, campo);
        ++i;
    }
    g->setRowStretch((i + porLinha - 1) / porLinha * 2, 1);
}

QWidget* TFrmProduto::montarAbaDescricao() {
    auto* aba = new QWidget;
    auto* nome = novoEdit(QStringLiteral("EdtNome"), 100);
    campoMaiusculo(nome);
    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName(QStringLiteral("cmbSituacao"));
    // The combo is editable, so a situation other than the two listed can be typed.
    cmbSituacao->setEditable(true);
    cmbSituacao->addItems({kAtivo, kInativo});
    cmbSituacao->setToolTip(QStringLiteral("(INATIVO) Não Aparece No Sistema"));
    // the product's code on the shop's scale labels; empty: not sold by label
    auto* balanca = novoEdit(QStringLiteral("EdtCodigoBalanca"), 6);
    // The scale code takes up to six digits, or nothing when the product is not sold by label.
    balanca->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), balanca));
    balanca->setToolTip(QStringLiteral("Código do produto nas etiquetas da balança (vazio: nenhum)"));
    auto* pesquisar = novoEdit(QStringLiteral("EdtPesquisar"));
    pesquisar->setToolTip(QStringLiteral("Digite o nome do produto para pesquisar"));

    DBImage1 = new TPictureBox(aba);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFixedSize(160, 140);
    btnImagem = new QPushButton(QStringLiteral("Inserir Imagem"), aba);
    btnImagem->setObjectName(QStringLiteral("btnImagem"));
    btnImagem->setAutoDefault(false);

    auto* campos = new QGridLayout;
    grade(campos,
          {{QStringLiteral("Descrição"), nome},
           {QStringLiteral("Situação"), cmbSituacao},
           {QStringLiteral("Código Balança"), balanca},
           {QStringLiteral("Estoque Máximo"), novoEdit(QStringLiteral("edtMaximo"))},
           {QStringLiteral("Estoque Mínimo"), novoEdit(QStringLiteral("edtMinimo"))},
           {QStringLiteral("Pesquisar por:"), pesquisar}},
          2);
    // The first column of fields gets three times the extra width of the second.
    campos->setColumnStretch(0, 3);
    campos->setColumnStretch(1, 1);
    auto* imagem = new QVBoxLayout;
    imagem->addWidget(DBImage1);
    imagem->addWidget(btnImagem);
    imagem->addStretch();
    auto* l = new QHBoxLayout(aba);
    l->addLayout(campos, 1);
    l->addLayout(imagem);
    return aba;
}

QWidget* TFrmProduto::montarAbaGerais() {
    auto* aba = new QWidget;
    auto* fornec = novoEdit(QStringLiteral("edtCodFornec"));
    BitBtn2 = new QPushButton(QStringLiteral("Pesquisar"), aba);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    QWidget* linhaFornec = comBotao(aba, fornec, BitBtn2);
    edtDataUltCompra = new DateEdit(this);
    edtDataUltCompra->setObjectName(QStringLiteral("edtDataUltCompra"));
    edtDataCadastro = new DateEdit(this);
    edtDataCadastro->setObjectName(QStringLiteral("edtDataCadastro"));

    QList<std::pair<QString, QWidget*>> campos{
        {QStringLiteral("Fornecedor"), linhaFornec},
        {QStringLiteral("Prateleira"), novoEdit(QStringLiteral("EdtPrateleira"))},
        {QStringLiteral("Última Compra"), edtDataUltCompra},
        {QStringLiteral("Cadastro"), edtDataCadastro}};
    // Each entry becomes a line edit whose object name is nome, read as Latin-1, and whose label
    // is titulo, read as UTF-8.
    const Rotulo resto[] = {{"Edticm", "Valor Icm"},       {"edtncm", "Ncm"},
                            {"edtpeso", "Peso"},           {"edtcsosn", "Csosn"},
                            {"edtcfop", "Cfop"},           {"edtICMSPICMS", "ICMSPICMS"},
                            {"edtICMSVICMS", "ICMSVICMS"}, {"edtIPICST", "IPICST"},
                            {"edtPISCST", "PISCST"},       {"edtCategoria", "Categoria"}};
    for (const Rotulo& r : resto)
        campos.append({QString::fromUtf8(r.titulo), novoEdit(QLatin1String(r.nome))});
    // Constructing the grid with aba installs it as the tab's layout. grade is called with its
    // default count per row.
    grade(new QGridLayout(aba), campos);
    return aba;
}

void TFrmProduto::InserirImagem() {
    const QString arquivo =
        dialogs().openFileName(this, QString(), QStringLiteral("Imagens|*.jpg;*.jpeg;*.png;*.bmp"));
    // A cancelled dialog keeps the picture that was shown.
    if (arquivo.isEmpty())
        return;
    // The absolute path is kept so the stored picture does not depend on the current folder.
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    TImagemChamada::CarregarImagem(DBImage1, caminho);
    // The chosen path is kept in UProduto::CaminhoImagem, apart from the picture shown.
    UProduto::CaminhoImagem = caminho;
}

void TFrmProduto::PesquisarFornecedor() {
    // Tela tells the picker which window called it. exec blocks until the picker closes.
    UConsultaFornecedores::Tela = QStringLiteral("produtos");
    TFrmConsultaFornecedores picker(this);
    picker.exec();
}
