#include "catalogue/UCadEmbalagem.h"

#include "kit/CamposCadastro.h"
#include "kit/CicloCadastro.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/Regional.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QValidator* soDigitos(QObject* dono) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dono);
}
} // namespace

TFrmCadEmbalagem::TFrmCadEmbalagem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCadEmbalagem"));
    setWindowTitle(QStringLiteral("Cadastro de Embalagem"));

    auto* titulo = new QLabel(QStringLiteral("Cadastro de Embalagens"), this);
    QFont f = titulo->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    titulo->setFont(f);

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    BtnNovoEmb = botao("BtnNovoEmb", QStringLiteral("Novo"));
    BtnAlterarEmb = botao("BtnAlterarEmb", QStringLiteral("Alterar"));
    BtnSalvarEmb = botao("BtnSalvarEmb", QStringLiteral("Salvar"));
    btnDeletarEmb = botao("btnDeletarEmb", QStringLiteral("Deletar"));

    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("PnEmbalagem"));
    EdtCodBarras = new QLineEdit(painel);
    EdtCodBarras->setObjectName(QStringLiteral("EdtCodBarras"));
    EdtCodBarras->setValidator(soDigitos(EdtCodBarras));
    EdtCodBarras->setMaxLength(50); // the column's length
    CmbUnidade = new QComboBox(painel);
    CmbUnidade->setObjectName(QStringLiteral("CmbUnidade"));
    CmbUnidade->setEditable(true);
    CmbUnidade->addItems({QStringLiteral("UN"), QStringLiteral("CX"), QStringLiteral("LT"),
                          QStringLiteral("KG"), QStringLiteral("ML"), QStringLiteral("G"),
                          QStringLiteral("PCT")});
    CmbUnidade->lineEdit()->setMaxLength(10); // the column's length
    CmbFator = new QLineEdit(QStringLiteral("1"), painel);
    CmbFator->setObjectName(QStringLiteral("CmbFator"));
    CmbFator->setValidator(soDigitos(CmbFator));
    EdtDescontoEmb = new QLineEdit(QStringLiteral("0"), painel);
    EdtDescontoEmb->setObjectName(QStringLiteral("EdtDescontoEmb"));
    auto* form = new QFormLayout(painel);
    auto rotulo = [&](const QString& texto, QWidget* campo) {
        auto* l = new QLabel(texto, painel);
        form->addRow(l, campo);
        nomearCampo(l, campo);
    };
    rotulo(QStringLiteral("Código de Barras"), EdtCodBarras);
    rotulo(QStringLiteral("Unidade"), CmbUnidade);
    rotulo(QStringLiteral("Fator"), CmbFator);
    rotulo(QStringLiteral("Desconto %"), EdtDescontoEmb);

    JvDBGrid1 = new QTableView(this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setAccessibleName(QStringLiteral("Embalagens"));

    EdtPesquisar = new QLineEdit(this);
    EdtPesquisar->setObjectName(QStringLiteral("EdtPesquisar"));
    campoMaiusculo(EdtPesquisar);
    auto* lblPesquisar = new QLabel(QStringLiteral("Pesquisar"), this);
    lblPesquisar->setBuddy(EdtPesquisar);
    GridProduto = new QTableView(this);
    GridProduto->setObjectName(QStringLiteral("GridProduto"));
    GridProduto->setAccessibleName(QStringLiteral("Produtos"));
    gradeSomenteLeitura(GridProduto);
    auto* produtos = new ResultSetModel(&DM->CdsProduto, GridProduto);
    produtos->setColumns({{QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                          {QStringLiteral("PrecoVenda"), QStringLiteral("Preço de Venda"),
                           ResultSetModel::Format::Money}});
    produtos->bindView(GridProduto);
    ligarPesquisa(EdtPesquisar, GridProduto, [this] { EdtCodBarras->setFocus(); });

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnNovoEmb, BtnAlterarEmb, BtnSalvarEmb, btnDeletarEmb})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* busca = new QHBoxLayout;
    busca->addWidget(lblPesquisar);
    busca->addWidget(EdtPesquisar, 1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addLayout(busca);
    esquerda->addWidget(GridProduto, 1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(painel);
    direita->addWidget(JvDBGrid1, 1);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda, 1);
    corpo->addLayout(direita, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(titulo);
    root->addLayout(botoes);
    root->addLayout(corpo, 1);
    resize(900, 520);

    setTabOrder(EdtPesquisar, GridProduto);
    setTabOrder(GridProduto, EdtCodBarras);
    setTabOrder(EdtCodBarras, CmbUnidade);
    setTabOrder(CmbUnidade, CmbFator);
    setTabOrder(CmbFator, EdtDescontoEmb);
    setTabOrder(EdtDescontoEmb, BtnSalvarEmb);
    setTabOrder(BtnSalvarEmb, JvDBGrid1);
    EnterAsTab::install(this);

    m_ciclo = new CicloCadastro(this, DM->CdsEmbalagem, UCadEmbalagem::ModoEmb);
    m_ciclo->setPainel(painel);
    m_ciclo->setBotoes(BtnNovoEmb, BtnAlterarEmb, BtnSalvarEmb, btnDeletarEmb);
    m_ciclo->setGrade(JvDBGrid1, {});
    m_ciclo->setPerguntaExcluir(QStringLiteral("Deseja Deletar ?"));
    m_ciclo->campo(EdtCodBarras, QStringLiteral("CodigoBarras"));
    m_ciclo->campo(CmbUnidade, QStringLiteral("Embalagem"));
    m_ciclo->campo(CmbFator, QStringLiteral("Fator"), CicloCadastro::Formato::Inteiro);
    m_ciclo->campo(EdtDescontoEmb, QStringLiteral("Desconto"));
    m_ciclo->conferir(CmbFator, Regra::Inteiro);
    m_ciclo->conferir(EdtDescontoEmb, Regra::Valor);
    m_ciclo->consultar = [] {
        // The packagings of the product list's current product.
        TProdutoController c;
        c.ProdutoModel().Codigo = DM->CdsProduto.isEmpty()
                                      ? 0
                                      : DM->CdsProduto.field(QStringLiteral("Codigo")).asInteger();
        return c.ConsultarEmbalagem();
    };
    m_ciclo->preencher = [this] {
        // A product without packagings shows the initial values, ready for its first one.
        if (!m_ciclo->temAtual()) {
            CmbUnidade->setCurrentText(QStringLiteral("UN"));
            CmbFator->setText(QStringLiteral("1"));
            EdtDescontoEmb->setText(QStringLiteral("0"));
        }
    };
    m_ciclo->limpar = [this] {
        // Unit, factor and discount keep what they show; only the barcode starts empty.
        EdtCodBarras->clear();
        EdtCodBarras->setFocus();
    };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->excluir = [this] {
        TProdutoController c;
        c.ProdutoModel().CodEmbalagem =
            DM->CdsEmbalagem.field(QStringLiteral("id_embalagem")).asInteger();
        if (!c.DeletarEmbalagem())
            return CicloCadastro::Exclusao::Falhou;
        dialogs().message(this, QStringLiteral("Embalagem Apagada com Sucesso !"), tilvar(),
                          Dialogs::Icon::Information);
        return CicloCadastro::Exclusao::Excluido;
    };
    m_ciclo->aposGravar = [this](const QString&) { habilitarPorLista(); };
    m_ciclo->aposExcluir = [this] { habilitarPorLista(); };
    m_ciclo->navegar();

    // Choosing a product: any move of the product list (click, keys, search, a reload).
    connect(&DM->CdsProduto, &ResultSet::currentRowChanged, this,
            &TFrmCadEmbalagem::escolherProduto);
    connect(&DM->CdsProduto, &ResultSet::reloaded, this, &TFrmCadEmbalagem::escolherProduto);
    connect(EdtPesquisar, &QLineEdit::textChanged, this, [](const QString& texto) {
        if (DM->CdsProduto.hasColumn(QStringLiteral("Descricao")))
            DM->CdsProduto.locatePrefix(QStringLiteral("Descricao"), texto);
    });
    if (!FrmCadEmbalagem)
        FrmCadEmbalagem = this;
}

TFrmCadEmbalagem::~TFrmCadEmbalagem() {
    if (FrmCadEmbalagem == this)
        FrmCadEmbalagem = nullptr;
}

void TFrmCadEmbalagem::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    // Reload the product list and stay on the product that was current (the product window
    // opens this one for the product it has just saved).
    const bool tinha =
        !DM->CdsProduto.isEmpty() && DM->CdsProduto.hasColumn(QStringLiteral("Codigo"));
    const int codigo = tinha ? DM->CdsProduto.field(QStringLiteral("Codigo")).asInteger() : 0;
    TProdutoController().Consulta();
    if (tinha)
        DM->CdsProduto.locate(QStringLiteral("Codigo"), codigo);
    escolherProduto();
    EdtPesquisar->setFocus();
}

void TFrmCadEmbalagem::escolherProduto() {
    if (m_escolhendo || !m_ciclo->navegando())
        return;
    m_escolhendo = true;
    m_ciclo->recarregar();
    habilitarPorLista();
    m_escolhendo = false;
}

void TFrmCadEmbalagem::habilitarPorLista() {
    const bool tem = !DM->CdsEmbalagem.isEmpty();
    BtnAlterarEmb->setEnabled(tem);
    btnDeletarEmb->setEnabled(tem);
}

int TFrmCadEmbalagem::gravar() {
    using R = CicloCadastro::Resultado;
    TProdutoController c;
    TProdutoModel& m = c.ProdutoModel();
    m.CodigoBarras = EdtCodBarras->text();
    m.Embalagem = CmbUnidade->currentText();
    m.Fator = strToInt(CmbFator->text()); // conversion errors stop here, nothing sent
    m.CodEmbalagem =
        DM->CdsProduto.isEmpty() ? 0 : DM->CdsProduto.field(QStringLiteral("Codigo")).asInteger();
    m.Desconto = Currency::fromDouble(strToFloat(EdtDescontoEmb->text()));
    bool ok;
    if (UCadEmbalagem::ModoEmb == QLatin1String("Inserir")) {
        ok = c.InserirEmbalagem(); // says why it failed
    } else {
        m.CodEmbalagem = DM->CdsEmbalagem.field(QStringLiteral("id_embalagem")).asInteger();
        ok = c.AlterarEmbalagem();
        if (!ok) // a refusal is said, not passed over in silence
            dialogs().message(this,
                              QStringLiteral("Erro ao gravar a embalagem: ") + m.ErroEscrita,
                              tilvar(), Dialogs::Icon::Warning);
    }
    if (!ok)
        return int(R::Falhou);
    dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                      Dialogs::Icon::Information);
    return int(R::Gravado);
}
