/*
 * Records one stock movement per confirmation: an entry, a return to a supplier or a return from a
 * customer. Leaving the barcode field runs PesquisarProduto, which looks the barcode up through
 * TPedidoVendaController and then fills the box and unit fields. It also sets the shared values
 * CodEmb and QtdCaixa and remembers the barcode found. Leaving the box field runs
 * CalcularQuantidade, which multiplies by QtdCaixa. Confirmar accepts only the barcode that was
 * last looked up. It checks the fields, asks for confirmation, fills a TProdutoModel and sends it
 * with Kardex, keeping a key that an unchanged retry reuses.
 */
#include "catalogue/UMovimentoEstoque.h"

#include "models/ModelCall.h"

#include "kit/AbrirJanela.h"
#include "kit/ConferirCampos.h"
#include "catalogue/UConsultaProduto.h"
#include "catalogue/UProduto.h"
#include "controllers/UPedidoVendaController.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "platform/SaidaCampo.h"
#include "pos/UChamaImagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <cmath>
#include <stdexcept>

using namespace UMovimentoEstoque;

namespace {

// Warning box with the TILVAR title, shared by the lookup and the confirmation.
void aviso(QWidget* janela, const QString& texto) {
    dialogs().message(janela, texto, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}

const QString kInformeCodigo = QStringLiteral("Informe o Código do Produto.");
const QString kNaoCadastrado = QStringLiteral("Produto não Cadastrado.");

} // namespace

TFrmMovimentoEstoque::TFrmMovimentoEstoque(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMovimentoEstoque"));
    setWindowTitle(QStringLiteral("Movimento de Estoque"));

    auto campo = [this](const char* nome, const QString& inicial = {}) {
        auto* e = new QLineEdit(inicial, this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    EdtCodBarras = campo("EdtCodBarras");
    EdtCodBarras->setMaxLength(50);
    // The invoice field starts at "0", which Confirmar refuses, so a real number must be typed.
    EdtNumNF = campo("EdtNumNF", QStringLiteral("0"));
    EdtNumNF->setToolTip(QStringLiteral("Nº Nota Fiscal Compra ou Nº Pedido Venda"));
    CmbTipo = new QComboBox(this);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    // The item order is the mapping TipoMovimento uses: index 0 is "E", 1 is "DC" and 2 is "DV".
    // Reordering these items changes the codes sent.
    CmbTipo->addItems({QStringLiteral("Entrada"), QStringLiteral("Devolução de Compra"),
                       QStringLiteral("Devolução Venda")});
    EdtCaixas = campo("EdtCaixas", QStringLiteral("0"));
    EdtQuantidade = campo("EdtQuantidade", QStringLiteral("0"));
    EdtQuantidade->setToolTip(QStringLiteral("Ex: 1 CX = 12 Unidades"));
    for (QLineEdit* e : {EdtNumNF, EdtCaixas, EdtQuantidade})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdtMotivo = campo("EdtMotivo");
    EdtMotivo->setMaxLength(50);
    // The reason opens only when mudouTipo picks a return, and Confirmar closes it again on every
    // exit.
    EdtMotivo->setEnabled(false);
    ChkEntrada = new QCheckBox(QStringLiteral("Usar Esta Nota para Próxima entrada"), this);
    ChkEntrada->setObjectName(QStringLiteral("ChkEntrada"));
    DBImage1 = new TPictureBox(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setAccessibleName(QStringLiteral("Imagem do produto"));
    DBImage1->setMinimumSize(220, 220);
    DBImage1->setFrameShape(QFrame::StyledPanel);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);

    // Each label above its field, as a labelled edit.
    auto* dados = new QGridLayout;
    // linha is captured by reference. Each rotulado call puts the label on row linha and the field
    // on linha + 1, so the caller advances linha by 2 after each row of fields.
    int linha = 0;
    auto rotulado = [&](const QString& texto, QWidget* w, int coluna, int largura = 1) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(w);
        dados->addWidget(l, linha, coluna, 1, largura);
        dados->addWidget(w, linha + 1, coluna, 1, largura);
    };
    rotulado(QStringLiteral("CÓDIGO DE BARRAS"), EdtCodBarras, 0, 2);
    linha += 2;
    rotulado(QStringLiteral("Nº Nota Fiscal ou Nº Pedido"), EdtNumNF, 0);
    rotulado(QStringLiteral("Tipo"), CmbTipo, 1);
    linha += 2;
    rotulado(QStringLiteral("Qtd Caixas / Fardos"), EdtCaixas, 0);
    rotulado(QStringLiteral("Quantidade em Unidades"), EdtQuantidade, 1);
    linha += 2;
    rotulado(QStringLiteral("Motivo da Devolução"), EdtMotivo, 0, 2);
    linha += 2;
    dados->addWidget(ChkEntrada, linha, 0, 1, 2);
    dados->setRowStretch(linha + 1, 1);
    dados->setColumnStretch(0, 1);
    dados->setColumnStretch(1, 1);

    auto* corpo = new QHBoxLayout;
    corpo->addLayout(dados, 3);
    corpo->addWidget(DBImage1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(corpo, 1);
    raiz->addLayout(botoes);
    resize(640, 340);

    setTabOrder(EdtCodBarras, EdtNumNF);
    setTabOrder(EdtNumNF, CmbTipo);
    setTabOrder(CmbTipo, EdtCaixas);
    setTabOrder(EdtCaixas, EdtQuantidade);
    setTabOrder(EdtQuantidade, EdtMotivo);
    setTabOrder(EdtMotivo, ChkEntrada);
    setTabOrder(ChkEntrada, BtnConfirmar);
    EnterAsTab::install(this);
    // These three fields are watched so that leaving them triggers the lookup, the box calculation
    // or the jump to "Confirmar".
    for (QWidget* w : {static_cast<QWidget*>(EdtCodBarras), static_cast<QWidget*>(EdtCaixas),
                       static_cast<QWidget*>(EdtQuantidade)})
        w->installEventFilter(this);

    connect(CmbTipo, &QComboBox::currentIndexChanged, this, &TFrmMovimentoEstoque::mudouTipo);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmMovimentoEstoque::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show the program asks for puts focus on the barcode. A show coming from the window
    // system, such as a restore, leaves focus where it was.
    if (!e->spontaneous())
        EdtCodBarras->setFocus();
}

bool TFrmMovimentoEstoque::eventFilter(QObject* o, QEvent* e) {
    // Leaving a field does nothing while the window is hidden.
    if (saiuDoCampo(e) && isVisible()) {
        // m_pesquisando blocks a second lookup while one is running. The picker and message boxes
        // it opens take focus from the barcode field, which would otherwise trigger this again.
        if (o == EdtCodBarras && !m_pesquisando) {
            runGuarded(this, [this] { PesquisarProduto(); });
        } else if (o == EdtCaixas) {
            runGuarded(this, [this] { CalcularQuantidade(); });
        } else if (o == EdtQuantidade &&
                   static_cast<QFocusEvent*>(e)->reason() == Qt::TabFocusReason) {
            // Going on from the quantity leads to "Confirmar"; going back or a click is obeyed.
            BtnConfirmar->setFocus(Qt::TabFocusReason);
        }
    }
    // The filter only reacts and never consumes the event, so the fields still get their normal
    // focus handling.
    return QDialog::eventFilter(o, e);
}

void TFrmMovimentoEstoque::PesquisarProduto() {
    m_pesquisando = true;
    // The destructor clears the flag on every return and also when an exception leaves the lookup.
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{m_pesquisando};

    // After a failed lookup no box factor remains, so a later box count gives 0 units.
    QtdCaixa = 0;
    // Until this lookup succeeds there is no product to confirm.
    CodEmb = 0;
    m_barrasEncontrado.clear();
    // An empty barcode opens the product picker in entry mode. The field is read only after the
    // picker has had its turn.
    if (EdtCodBarras->text().isEmpty()) {
        UConsultaProduto::Entrada = true;
        abrirJanela(this, FrmConsultaProduto);
    }
    const QString barras = EdtCodBarras->text();
    if (barras.isEmpty()) {
        aviso(this, kInformeCodigo);
        return;
    }

    TPedidoVendaController controller;
    controller.PedidoVendaModel().CodBarras = barras;
    // After a failed lookup CodEmb stays 0, so Confirmar refuses the movement until a lookup
    // succeeds. The user may open the product registry from here.
    if (!controller.ConsultaProdutoVenda()) {
        aviso(this, kNaoCadastrado);
        if (dialogs().yesNo(this, QStringLiteral("Deseja Cadastrar Agora?")))
            cadastrarProduto();
        return;
    }
    const TPedidoVendaModel& produto = controller.PedidoVendaModel();
    CodEmb = produto.CodPro;
    m_barrasEncontrado = barras;
    // This is decided per lookup and used only while the barcode field still shows this barcode.
    m_porPeso = soldByWeight(produto.Unidade);
    // There are three cases. A scale label puts its kilograms into the quantity with 0 boxes. A
    // factor of 1 or less sets 0 boxes and leaves the quantity as it was. A larger factor, such as
    // 12, shows 1 box and 12 units and keeps 12 in QtdCaixa for CalcularQuantidade.
    if (produto.QuantidadeEtiqueta > 0) { // a scale label: its kilograms
        EdtCaixas->setText(QStringLiteral("0"));
        EdtQuantidade->setText(quantityText(produto.QuantidadeEtiqueta, true));
    } else if (produto.Fator <= 1) {
        EdtCaixas->setText(QStringLiteral("0"));
    } else {
        EdtCaixas->setText(QStringLiteral("1"));
        QtdCaixa = produto.Fator;
        EdtQuantidade->setText(QString::number(produto.Fator));
    }
    EdtNumNF->setFocus(Qt::TabFocusReason);
    TImagemChamada::CarregarImagem(DBImage1, produto.CaminhoImg);
}

void TFrmMovimentoEstoque::cadastrarProduto()
{
    // The product registry, owned by this window; creating it loads the product list, and it is
    // shown only when that list loaded.
    abrirJanela(this, FrmProduto, true, [] { return UProduto::tela; });
}

void TFrmMovimentoEstoque::CalcularQuantidade() {
    // Zero, negative or unparsed-to-positive box counts leave the quantity untouched.
    const int caixas = strToInt(EdtCaixas->text());
    if (caixas <= 0)
        return;
    // The product is taken in 64 bits. For example, 200000 boxes of 12000 units is 2400000000,
    // which is above the int maximum of 2147483647. That case throws, and runGuarded in
    // eventFilter receives the exception instead of a wrapped number.
    const qint64 unidades = qint64(caixas) * QtdCaixa;
    if (unidades > std::numeric_limits<int>::max())
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(unidades).toStdString());
    EdtQuantidade->setText(QString::number(unidades));
}

void TFrmMovimentoEstoque::mudouTipo(int indice) {
    // Index 0 is "Entrada", and -1 means the combo has no selection. Neither opens the reason.
    if (indice <= 0)
        return; // back to "Entrada" leaves the reason as it is
    EdtMotivo->setEnabled(true);
    EdtMotivo->setFocus(Qt::OtherFocusReason);
}

QString TFrmMovimentoEstoque::TipoMovimento() const {
    switch (CmbTipo->currentIndex()) {
    case 0:
        return QStringLiteral("E");
    case 1:
        return QStringLiteral("DC");
    case 2:
        return QStringLiteral("DV");
    default:
        // With no selection the code is empty, which Confirmar treats as a return because it is
        // not "E".
        return {};
    }
}

void TFrmMovimentoEstoque::Confirmar() {
    const int nf = strToInt(EdtNumNF->text());
    // kilograms with up to three decimals for what is sold by weight, whole units otherwise
    const double quantidade = m_porPeso && EdtCodBarras->text() == m_barrasEncontrado
                                  ? std::round(strToFloat(EdtQuantidade->text()) * 1000.0) / 1000.0
                                  : double(strToInt(EdtQuantidade->text()));
    // Every confirmation closes the reason again, whatever its outcome.
    struct FechaMotivo {
        QLineEdit* motivo;
        // This runs on every exit below, including the early warnings and an exception.
        ~FechaMotivo() { motivo->setEnabled(false); }
    } fecha{EdtMotivo};

    const QString barras = EdtCodBarras->text();
    if (barras.isEmpty()) {
        aviso(this, kInformeCodigo);
        return;
    }
    // The field must still hold the barcode that was looked up. A barcode edited without leaving
    // the field was never looked up and is refused.
    if (CodEmb == 0 || barras != m_barrasEncontrado) {
        aviso(this, kNaoCadastrado);
        return;
    }
    if (nf <= 0 || quantidade <= 0) {
        aviso(this, QStringLiteral("Informe o Nº da Nota Fisca/Pedido, e Quantidade."));
        return;
    }
    // A reason with control characters is refused, as everywhere a text is stored.
    if (TipoMovimento() != u"E" && !conferirCampo(EdtMotivo, Regra::Texto))
        return;
    if (!dialogs().yesNo(this, QStringLiteral("A quantidade esta correta?")))
        return;

    TProdutoController controller;
    TProdutoModel& m = controller.ProdutoModel();
    m.CodigoBarras = barras;
    m.NF = nf;
    m.TipoMovimento = TipoMovimento();
    m.Quantidade = quantidade;
    // Only a return carries a reason; an entry never takes the text a previous return left.
    m.Motivo = m.TipoMovimento == u"E" ? QString() : EdtMotivo->text();
    m.Usuario = DM->CdsUsuario.field(QStringLiteral("Nome")).asString();
    m.CodEmbalagem = CodEmb;
    // The fields that describe the movement are joined with the 0x1f separator, and the quantity
    // is written with three decimals. Any changed value therefore gives a different text, and with
    // it a fresh key below.
    const QString movimento = QStringList{m.CodigoBarras, QString::number(m.NF), m.TipoMovimento,
                                          QString::number(m.Quantidade, 'f', 3), m.Motivo,
                                          QString::number(m.CodEmbalagem)}
                                  .join(QChar(0x1f));
    if (m_chavePendente.isEmpty() || m_pendente != movimento) {
        m_chavePendente = novaChave();
        m_pendente = movimento;
    }
    m.Chave = m_chavePendente;
    // On failure m_chavePendente and m_pendente stay, so confirming the same values again sends
    // the same key.
    if (!controller.Kardex()) { // the fields and the key stay for a retry; the user is told why
        dialogs().message(this, QStringLiteral("O movimento não foi registrado: ") + m.ErroEscrita,
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return;
    }
    // After a success both are cleared, so the next movement, even an identical one, gets a new
    // key.
    m_chavePendente.clear();
    m_pendente.clear();
    dialogs().message(this, QStringLiteral("Movimento Registrado com sucesso."),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    limpar();
    EdtCodBarras->setFocus(Qt::OtherFocusReason);
}

void TFrmMovimentoEstoque::limpar() {
    EdtCodBarras->clear();
    m_barrasEncontrado.clear();
    // A checked ChkEntrada keeps the invoice number for the next product.
    if (!ChkEntrada->isChecked())
        EdtNumNF->setText(QStringLiteral("0"));
    // Going back to index 0 calls mudouTipo(0), which leaves the reason alone. The FechaMotivo
    // destructor in Confirmar disables it afterwards. CodEmb is not reset here, but clearing
    // m_barrasEncontrado already blocks a confirmation until a new lookup.
    CmbTipo->setCurrentIndex(0);
    EdtQuantidade->setText(QStringLiteral("0"));
    EdtCaixas->setText(QStringLiteral("0"));
}
