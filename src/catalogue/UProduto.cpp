#include "catalogue/UProduto.h"

#include "app/CamposCadastro.h"
#include "app/CicloCadastro.h"
#include "catalogue/UCadEmbalagem.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "fiscal/FiscalProduto.h"
#include "pos/NFCeVenda.h"
#include "platform/Campos.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/UChamaImagem.h"
#include "registries/UConsultaFornecedores.h"

#include <QComboBox>
#include <QEvent>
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

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {
const QString kAtivo = QStringLiteral("ATIVO");
const QString kInativo = QStringLiteral("INATIVO");
QString tilvar() {
    return QStringLiteral("TILVAR");
}

// Edits a tab lays out as labelled fields, four to a row: objectName and caption.
struct Rotulo {
    const char* nome;
    const char* titulo;
};

// Edits bound to a column of the product list, shown as text (numbers in general format).
struct Coluna {
    const char* edit;
    const char* coluna;
};
const Coluna kColunas[] = {
    {"EdtNome", "Descricao"},
    {"EdtCodigoBalanca", "CodigoBalanca"},
    {"EdtCusto", "Custo"},
    {"EdtMargem", "Margem"},
    {"edtCodFornec", "CodFornec"},
    {"EdtPrateleira", "Prateleira"},
    {"edtMaximo", "Maximo"},
    {"edtMinimo", "Minimo"},
    {"Edticm", "icm"},
    {"edtncm", "ncm"},
    {"edtpeso", "peso"},
    {"edtcsosn", "csosn"},
    {"edtcfop", "cfop"},
    {"edtICMSCST", "ICMSCST"},
    {"edtICMSPICMS", "ICMSPICMS"},
    {"edtICMSVICMS", "ICMSVICMS"},
    {"edtIPICST", "IPICST"},
    {"edtIPIVBC", "IPIVBC"},
    {"edtIPIVIPI", "IPIVIPI"},
    {"edtPISCST", "PISCST"},
    {"edtPISVBC", "PISVBC"},
    {"edtPISPPIS", "PISPPIS"},
    {"edtPISVPIS", "PISVPIS"},
    {"edtCOFINSCST", "COFINSCST"},
    {"edtCOFINSVBC", "COFINSVBC"},
    {"edtCOFINSPCOFINS", "COFINSPCOFINS"},
    {"edtCOFINSVCOFINS", "COFINSVCOFINS"},
    {"edtCEST", "CEST"},
    {"edtCategoria", "Categoria"},
    {"edtCST", "CST"},
    {"edtAliquotaIcms", "AliquotaIcms"},
    {"edtAliquotaIPI", "AliquotaIPI"},
    {"edtAliquotaPIS", "AliquotaPIS"},
    {"edtAliquotaCOFINS", "AliquotaCOFINS"},
    {"EdtFrete", "Frete"},
    {"edtSeguro", "Seguro"},
    {"edtOutraDespesa", "OutraDesp"},
    {"edtipi", "IPI"},
    {"edtDespExtra", "DespExtra"},
    {"edtCustoFinal", "CustoFinal"},
    {"edtImpFederal", "ImpFederal"},
    {"edtRedBcIcms", "RedBcIcms"},
    {"EdtBcIcms", "BcIcms"},
};

// "Novo" empties these and sets these others to "0"; the rest keep what they show.
const char* const kVazios[] = {
    "EdtNome",           "EdtCodigoBalanca", "edtCodFornec", "EdtPrateleira",   "Edticm",           "edtncm",
    "edtpeso",           "edtcsosn",     "edtcfop",         "edtPISVBC",        "edtPISPPIS",
    "edtPISVPIS",        "edtCOFINSCST", "edtCOFINSVBC",    "edtCOFINSPCOFINS", "edtCOFINSVCOFINS",
    "edtCEST",           "edtCST",       "edtAliquotaIcms", "edtAliquotaIPI",   "edtAliquotaPIS",
    "edtAliquotaCOFINS", "edtIPIVBC",    "edtIPIVIPI",      "edtICMSPICMS",     "edtICMSVICMS",
    "edtIPICST",         "edtPISCST",    "edtCategoria"};
const char* const kZeros[] = {"EdtCusto",   "EdtMargem",    "edtMaximo",    "edtMinimo",
                              "edtICMSCST", "EdtFrete",     "edtSeguro",    "edtOutraDespesa",
                              "edtipi",     "edtDespExtra", "edtCustoFinal"};

// The components of the final cost, added in this order.
const char* const kComposicao[] = {"edtICMSCST", "EdtFrete",     "edtSeguro", "edtOutraDespesa",
                                   "edtipi",     "edtDespExtra", "EdtCusto"};

// The money fields are checked before a save (CicloCadastro::conferir): only an empty field reads 0.
Currency moeda(const QLineEdit* e) {
    return lerValor(e->text()).value_or(Currency{});
}

// Text fields limited to their column's length, so that nothing longer can be typed.
const std::pair<const char*, int> kLimites[] = {
    {"edtncm", 20}, {"edtcsosn", 10}, {"edtCEST", 20}, {"edtCategoria", 100}, {"edtCST", 10}};
// Fields that hold numbers: integers, the cost price and margin (floats), and money.
const char* const kInteiros[] = {"edtCodFornec", "EdtPrateleira", "edtMaximo", "edtMinimo",
                                 "edtcfop"};
const char* const kNumeros[] = {"EdtCusto", "EdtMargem"};
const char* const kTextos[] = {"EdtNome", "edtncm", "edtcsosn", "edtCEST", "edtCategoria", "edtCST"};
} // namespace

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

    configurarCiclo();

    // On creation: load the list and show its first product.
    TProdutoController c;
    UProduto::tela = c.Consulta();
    UProduto::Modo.clear();
    m_ciclo->navegar();
    if (UProduto::tela)
        m_ciclo->mostrarAtual();
    if (!FrmProduto)
        FrmProduto = this; // the supplier picker writes into this window
}

TFrmProduto::~TFrmProduto() {
    if (FrmProduto == this)
        FrmProduto = nullptr;
}

QLineEdit* TFrmProduto::novoEdit(const QString& nome, int maximo) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

QLineEdit* TFrmProduto::edit(const QString& nome) const {
    return findChild<QLineEdit*>(nome);
}

namespace {
// Lays out labelled fields in a grid, `porLinha` to a row, each caption above its field.
void grade(QGridLayout* g, const QList<std::pair<QString, QWidget*>>& campos, int porLinha = 4) {
    int i = 0;
    for (const auto& [titulo, campo] : campos) {
        auto* rotulo = new QLabel(titulo);
        rotulo->setBuddy(campo);
        g->addWidget(rotulo, (i / porLinha) * 2, i % porLinha);
        g->addWidget(campo, (i / porLinha) * 2 + 1, i % porLinha);
        ++i;
    }
    g->setRowStretch((i + porLinha - 1) / porLinha * 2, 1);
}
} // namespace

QWidget* TFrmProduto::montarAbaDescricao() {
    auto* aba = new QWidget;
    auto* nome = novoEdit(QStringLiteral("EdtNome"), 100);
    campoMaiusculo(nome);
    cmbSituacao = new QComboBox(this);
    cmbSituacao->setObjectName(QStringLiteral("cmbSituacao"));
    cmbSituacao->setEditable(true);
    cmbSituacao->addItems({kAtivo, kInativo});
    cmbSituacao->setToolTip(QStringLiteral("(INATIVO) Não Aparece No Sistema"));
    // the product's code on the shop's scale labels; empty: not sold by label
    auto* balanca = novoEdit(QStringLiteral("EdtCodigoBalanca"), 6);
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
    auto* linhaFornec = new QWidget;
    auto* lf = new QHBoxLayout(linhaFornec);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(fornec, 1);
    lf->addWidget(BitBtn2);
    edtDataUltCompra = new DateEdit(this);
    edtDataUltCompra->setObjectName(QStringLiteral("edtDataUltCompra"));
    edtDataCadastro = new DateEdit(this);
    edtDataCadastro->setObjectName(QStringLiteral("edtDataCadastro"));

    QList<std::pair<QString, QWidget*>> campos{
        {QStringLiteral("Fornecedor"), linhaFornec},
        {QStringLiteral("Prateleira"), novoEdit(QStringLiteral("EdtPrateleira"))},
        {QStringLiteral("Última Compra"), edtDataUltCompra},
        {QStringLiteral("Cadastro"), edtDataCadastro}};
    const Rotulo resto[] = {{"Edticm", "Valor Icm"},       {"edtncm", "Ncm"},
                            {"edtpeso", "Peso"},           {"edtcsosn", "Csosn"},
                            {"edtcfop", "Cfop"},           {"edtICMSPICMS", "ICMSPICMS"},
                            {"edtICMSVICMS", "ICMSVICMS"}, {"edtIPICST", "IPICST"},
                            {"edtPISCST", "PISCST"},       {"edtCategoria", "Categoria"}};
    for (const Rotulo& r : resto)
        campos.append({QString::fromUtf8(r.titulo), novoEdit(QLatin1String(r.nome))});
    auto* g = new QGridLayout(aba);
    grade(g, campos);
    // The supplier field's label names the edit itself, not the row holding its button.
    static_cast<QLabel*>(g->itemAtPosition(0, 0)->widget())->setBuddy(fornec);
    return aba;
}

QWidget* TFrmProduto::montarAbaFiscais() {
    auto* aba = new QWidget;
    const Rotulo rotulos[] = {{"edtPISVBC", "PISVBC"},
                              {"edtPISPPIS", "PISPPIS"},
                              {"edtPISVPIS", "PISVPIS"},
                              {"edtCOFINSCST", "COFINSCST"},
                              {"edtCOFINSVBC", "COFINSVBC"},
                              {"edtCOFINSPCOFINS", "COFINSPCOFINS"},
                              {"edtCOFINSVCOFINS", "COFINSVCOFINS"},
                              {"edtCEST", "CEST"},
                              {"edtCST", "CST"},
                              {"edtAliquotaIcms", "Aliquota Icms %"},
                              {"edtAliquotaIPI", "Aliquota IPI %"},
                              {"edtAliquotaPIS", "Aliquota PIS %"},
                              {"edtAliquotaCOFINS", "Aliquota COFINS %"},
                              {"edtRedBcIcms", "Red.Bc.Icms %"},
                              {"EdtBcIcms", "BC.ICMS"},
                              {"edtImpFederal", "Imp. Federal %"},
                              {"edtIPIVBC", "IPIVBC"},
                              {"edtIPIVIPI", "IPIVIPI"}};
    QList<std::pair<QString, QWidget*>> campos;
    for (const Rotulo& r : rotulos)
        campos.append({QString::fromUtf8(r.titulo), novoEdit(QLatin1String(r.nome))});
    grade(new QGridLayout(aba), campos);
    return aba;
}

QWidget* TFrmProduto::montarAbaCustos() {
    auto* aba = new QWidget;
    auto* custo = novoEdit(QStringLiteral("EdtCusto"));
    auto* margem = novoEdit(QStringLiteral("EdtMargem"), 9);
    margem->setToolTip(QStringLiteral("O Preço de Venda é Gerado Automaticamente."));
    auto* topo = new QGridLayout;
    grade(topo, {{QStringLiteral("Preço de Custo"), custo},
                 {QStringLiteral("Margem de Lucro %"), margem}});
    auto* titulo = new QLabel(QStringLiteral("Composição para o Cálculo do Custo Final"), aba);
    const Rotulo rotulos[] = {{"EdtFrete", "Frete"},
                              {"edtSeguro", "Seguro"},
                              {"edtOutraDespesa", "Outras Despesas"},
                              {"edtDespExtra", "Despesa Extra"},
                              {"edtICMSCST", "Valor ICMS ST"},
                              {"edtipi", "Valor Ipi"},
                              {"edtCustoFinal", "Custo Final"}};
    QList<std::pair<QString, QWidget*>> campos;
    for (const Rotulo& r : rotulos)
        campos.append({QString::fromUtf8(r.titulo), novoEdit(QLatin1String(r.nome))});
    auto* composicao = new QGridLayout;
    grade(composicao, campos);
    auto* l = new QVBoxLayout(aba);
    l->addLayout(topo);
    l->addWidget(titulo);
    l->addLayout(composicao, 1);
    return aba;
}

void TFrmProduto::configurarCiclo() {
    m_ciclo = new CicloCadastro(this, DM->CdsProduto, UProduto::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar);
    m_ciclo->setGrade(GridProduto, {{QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                                    {QStringLiteral("PrecoVenda"), QStringLiteral("Preço de Venda"),
                                     ResultSetModel::Format::Money}});
    m_ciclo->setPesquisa(edit(QStringLiteral("EdtPesquisar")), QStringLiteral("Descricao"));
    for (const Coluna& c : kColunas)
        m_ciclo->campo(edit(QLatin1String(c.edit)), QLatin1String(c.coluna));
    for (const auto& [nome, maximo] : kLimites)
        edit(QLatin1String(nome))->setMaxLength(maximo);
    for (const Coluna& c : kColunas) {
        const QLatin1String nome(c.edit);
        const auto em = [&nome](const auto& lista) {
            return std::any_of(std::begin(lista), std::end(lista),
                               [&nome](const char* n) { return nome == QLatin1String(n); });
        };
        if (em(kInteiros))
            m_ciclo->conferir(edit(nome), Regra::Inteiro);
        else if (em(kNumeros))
            m_ciclo->conferir(edit(nome), Regra::Numero);
        else if (!em(kTextos))
            m_ciclo->conferir(edit(nome), Regra::Valor);
    }
    m_ciclo->campo(edtDataUltCompra, QStringLiteral("DataUltCompra"));
    m_ciclo->campo(edtDataCadastro, QStringLiteral("DataCadastro"));

    m_ciclo->consultar = [] { return TProdutoController().Consulta(); };
    m_ciclo->preencher = [this] { mostrarProduto(); };
    m_ciclo->limpar = [this] { limparCampos(); };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->aposGravar = [this](const QString& modo) { aposGravar(modo); };

    // The window's own states beyond the cycle's.
    connect(btnNovo, &QPushButton::clicked, this, [this] {
        cmbSituacao->setEnabled(false);
        edit(QStringLiteral("EdtNome"))->setFocus();
    });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (m_ciclo->navegando())
            return;
        btnNovo->setEnabled(true);
        cmbSituacao->setEnabled(true);
        edit(QStringLiteral("EdtNome"))->setFocus();
    });
}

void TFrmProduto::mostrarProduto() {
    if (!m_ciclo->temAtual())
        return;
    const ResultSet& lista = DM->CdsProduto;
    UProduto::CaminhoImagem = lista.field(QStringLiteral("caminhoImagem")).asString();
    TImagemChamada::CarregarImagem(DBImage1, UProduto::CaminhoImagem);
    cmbSituacao->setCurrentIndex(
        lista.field(QStringLiteral("Situacao")).asString() == QLatin1String("A") ? 0 : 1);
}

void TFrmProduto::limparCampos() {
    for (const char* nome : kVazios)
        edit(QLatin1String(nome))->clear();
    for (const char* nome : kZeros)
        edit(QLatin1String(nome))->setText(QStringLiteral("0"));
    edtDataUltCompra->clearDate();
    edtDataCadastro->clearDate();
    DBImage1->clear();
    UProduto::CaminhoImagem.clear();
    // A new product is active unless the user says otherwise (the box is locked while inserting).
    cmbSituacao->setCurrentIndex(0);
}

void TFrmProduto::InserirImagem() {
    const QString arquivo =
        dialogs().openFileName(this, QString(), QStringLiteral("Imagens|*.jpg;*.jpeg;*.png;*.bmp"));
    // A cancelled dialog keeps the picture that was shown.
    if (arquivo.isEmpty())
        return;
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    TImagemChamada::CarregarImagem(DBImage1, caminho);
    UProduto::CaminhoImagem = caminho;
}

void TFrmProduto::CalcularCustoFinal() {
    double soma = 0;
    for (const char* nome : kComposicao)
        soma += strToFloat(edit(QLatin1String(nome))->text());
    edit(QStringLiteral("edtCustoFinal"))->setText(floatToStr(soma));
}

void TFrmProduto::PesquisarFornecedor() {
    UConsultaFornecedores::Tela = QStringLiteral("produtos");
    TFrmConsultaFornecedores picker(this);
    picker.exec();
}

bool TFrmProduto::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == edit(QStringLiteral("edtCustoFinal")))
        runGuarded(this, [this] { CalcularCustoFinal(); });
    return QDialog::eventFilter(watched, event);
}

int TFrmProduto::gravar() {
    using R = CicloCadastro::Resultado;
    if (edit(QStringLiteral("edtCodFornec"))->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Fornecedor esta vazio! Escolha o fornecedor."),
                          tilvar(), Dialogs::Icon::Warning);
        return int(R::Continua);
    }
    TProdutoController c;
    TProdutoModel& m = c.ProdutoModel();
    m.Codigo = m_ciclo->temAtual() ? DM->CdsProduto.field(QStringLiteral("Codigo")).asInteger() : 0;
    auto texto = [this](const char* nome) { return edit(QLatin1String(nome))->text(); };
    auto inteiro = [&](const char* nome) { return strToIntDef(texto(nome), 0); };
    auto numero = [&](const char* nome) { return strToFloatDef(texto(nome), 0); };
    auto valor = [this](const char* nome) { return moeda(edit(QLatin1String(nome))); };

    m.CodFornec = strToInt(texto("edtCodFornec")); // a code that is no integer stops the save
    m.Descricao = texto("EdtNome");
    m.Custo = numero("EdtCusto");
    m.Margem = numero("EdtMargem");
    const QString situacao = cmbSituacao->currentText();
    m.Situacao = situacao == kAtivo     ? QStringLiteral("A")
                 : situacao == kInativo ? QStringLiteral("I")
                                        : QString();
    m.caminhoImagem = UProduto::CaminhoImagem;
    m.Quantidade = 0;
    m.DataUltCompra = edtDataUltCompra->date();
    m.DataCadastro = edtDataCadastro->date();
    m.Prateleira = inteiro("EdtPrateleira");
    m.Maximo = inteiro("edtMaximo");
    m.Minimo = inteiro("edtMinimo");
    m.cfop = inteiro("edtcfop");
    m.ncm = texto("edtncm");
    m.csosn = texto("edtcsosn");
    m.CEST = texto("edtCEST");
    m.Categoria = texto("edtCategoria");
    m.CST = texto("edtCST");
    m.ipi = valor("edtipi");
    m.icm = valor("Edticm");
    m.peso = valor("edtpeso");
    m.ICMSCST = valor("edtICMSCST");
    m.ICMSPICMS = valor("edtICMSPICMS");
    m.ICMSVICMS = valor("edtICMSVICMS");
    m.IPICST = valor("edtIPICST");
    m.IPIVBC = valor("edtIPIVBC");
    m.IPIVIPI = valor("edtIPIVIPI");
    m.PISCST = valor("edtPISCST");
    m.PISVBC = valor("edtPISVBC");
    m.PISPPIS = valor("edtPISPPIS");
    m.PISVPIS = valor("edtPISVPIS");
    m.COFINSCST = valor("edtCOFINSCST");
    m.COFINSVBC = valor("edtCOFINSVBC");
    m.COFINSPCOFINS = valor("edtCOFINSPCOFINS");
    m.COFINSVCOFINS = valor("edtCOFINSVCOFINS");
    m.AliquotaIcms = valor("edtAliquotaIcms");
    m.AliquotaIPI = valor("edtAliquotaIPI");
    m.AliquotaPIS = valor("edtAliquotaPIS");
    m.AliquotaCOFINS = valor("edtAliquotaCOFINS");
    m.Frete = valor("EdtFrete");
    m.Seguro = valor("edtSeguro");
    m.OutraDesp = valor("edtOutraDespesa");
    m.DespExtra = valor("edtDespExtra");
    m.CustoFinal = valor("edtCustoFinal");
    m.ImpFederal = valor("edtImpFederal");
    m.RedBcIcms = valor("edtRedBcIcms");
    m.BcIcms = valor("EdtBcIcms");
    m.DataAtualizacao = TDateTime::today();

    const bool inserir = UProduto::Modo == QLatin1String("Inserir");
    // A change sets the scale code first, so a refused code (in use, too long) saves nothing;
    // a new product gets its code once its key is known (aposGravar).
    m_codigoBalanca = texto("EdtCodigoBalanca").toLongLong();
    const bool codigoMudou =
        m_codigoBalanca != DM->CdsProduto.field(QStringLiteral("CodigoBalanca")).asInt64();
    if (!inserir && codigoMudou && !gravarCodigoBalanca(m.Codigo))
        return int(R::Continua);
    // A company that issues NFC-e keeps only fiscal codes a note can carry.
    if (NFCeVenda::ativa()) {
        const QString motivo = nfce::motivoFiscalProduto(m.ncm, m.cfop, m.csosn, m.CST, m.CEST);
        if (!motivo.isEmpty()) {
            dialogs().message(this, motivo, tilvar(), Dialogs::Icon::Warning);
            return int(R::Continua);
        }
    }
    if (!(inserir ? c.Inserir() : c.Alterar())) // Alterar has said "Erro."
        return int(R::Falhou);
    dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                      Dialogs::Icon::Information);
    return int(R::Gravado);
}

void TFrmProduto::aposGravar(const QString& modo) {
    ResultSet& lista = DM->CdsProduto;
    if (modo == QLatin1String("Inserir")) {
        // The insert returns no key: the new product is the one with the highest key. It becomes
        // the current row, for the packaging window and the reminder below.
        const int col = lista.columnIndex(QStringLiteral("Codigo"));
        int maior = -1;
        for (int r = 0; col >= 0 && r < lista.rowCount(); ++r)
            if (maior < 0 ||
                lista.fieldAt(r, col).asInteger() > lista.fieldAt(maior, col).asInteger())
                maior = r;
        if (maior >= 0)
            lista.setCurrentRow(maior);
        const int codigo = maior >= 0 ? lista.field(QStringLiteral("Codigo")).asInteger() : 0;
        if (codigo > 0 && m_codigoBalanca != 0 && gravarCodigoBalanca(codigo)) {
            m_ciclo->recarregar(); // the list shows the code
            lista.locate(QStringLiteral("Codigo"), codigo);
        }
        auto embalagem = std::make_unique<TFrmCadEmbalagem>(this);
        embalagem->exec();
    }
    TProdutoController c;
    c.ProdutoModel().Codigo =
        m_ciclo->temAtual() ? lista.field(QStringLiteral("Codigo")).asInteger() : 0;
    c.ConsultarEmbalagem();
    PageControl1->setCurrentIndex(0);
    if (DM->CdsEmbalagem.isEmpty())
        dialogs().message(this, QStringLiteral("Cadastre a Embalagem !"), tilvar(),
                          Dialogs::Icon::Information);
}

// The product's scale code as typed; a refusal shows the server's reason.
bool TFrmProduto::gravarCodigoBalanca(int produto) {
    TProdutoController c;
    c.ProdutoModel().Codigo = produto;
    c.ProdutoModel().CodigoBalanca = m_codigoBalanca;
    try {
        c.AlterarCodigoBalanca();
        return true;
    } catch (const DbError& e) {
        dialogs().message(this, e.message(), tilvar(), Dialogs::Icon::Warning);
        return false;
    }
}
