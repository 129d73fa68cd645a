/*
 * A customer-facing window that mirrors the till. abrirSeConfigurada creates it only when the
 * configuration flag is set and none exists yet. The constructor records the new window in the
 * global FrmTelaCliente, and the destructor clears that pointer. An event filter on the till shows
 * and hides this window together with it, and the till's total field feeds LblTotal through
 * textChanged. mostrarPix and ocultarPix switch the Pix QR panel beside the item grid on and off.
 */
#include "pos/UTelaCliente.h"

#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/AppConfig.h"
#include "platform/QrCodeView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Makes a bold, centred, word-wrapped label whose font is `aumento` points larger than the
// default; for example, a 9 pt default with aumento 8 gives 17 pt.
QLabel* rotulo(QWidget* parent, const char* nome, int aumento) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    QFont f = l->font();
    f.setPointSize(f.pointSize() + aumento);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace

void TFrmTelaCliente::abrirSeConfigurada(QWidget* till, QLineEdit* totalDoCaixa) {
    // A non-null FrmTelaCliente means a display already exists, so repeated calls create no second
    // one; the till is the Qt parent and deletes the window with itself, which is why the pointer
    // is not kept here.
    if (appConfig().tela.cliente && !FrmTelaCliente)
        new TFrmTelaCliente(till, totalDoCaixa);
}

TFrmTelaCliente::TFrmTelaCliente(QWidget* till, QLineEdit* totalDoCaixa)
    : QWidget(till, Qt::Window | Qt::WindowDoesNotAcceptFocus), m_till(till) {
    setObjectName(QStringLiteral("FrmTelaCliente"));
    setWindowTitle(QStringLiteral("TILVAR - Cliente"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    LblLoja = rotulo(this, "LblLoja", 8);
    // Without DM or with an empty company dataset the label stays blank.
    if (DM && !DM->CdsEmpresa.isEmpty())
        LblLoja->setText(DM->CdsEmpresa.field(QStringLiteral("RazaoSocial")).asString());

    GridItens = new QTableView(this);
    GridItens->setObjectName(QStringLiteral("GridItens"));
    GridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridItens->setSelectionMode(QAbstractItemView::NoSelection);
    GridItens->setFocusPolicy(Qt::NoFocus);
    GridItens->verticalHeader()->setVisible(false);
    QFont fg = GridItens->font();
    fg.setPointSize(fg.pointSize() + 4);
    GridItens->setFont(fg);
    if (DM) {
        // The model reads the order-item dataset live; GridItens owns it as parent.
        auto* modelo = new ResultSetModel(&DM->CdsItemPedido, GridItens);
        using F = ResultSetModel::Format;
        modelo->setColumns({
            {QStringLiteral("Produto"), QStringLiteral("PRODUTO"), F::Text},
            {QStringLiteral("QuantTela"), QStringLiteral("QUANTIDADE"), F::Quantity},
            {QStringLiteral("Unidade"), QStringLiteral("UN"), F::Text},
            {QStringLiteral("ValorUnitario"), QStringLiteral("VALOR UNITÁRIO"), F::Money},
            {QStringLiteral("Total"), QStringLiteral("TOTAL"), F::Money},
        });
        GridItens->setModel(modelo);
        // Every column fits its contents, then column 0 (product) takes whatever width is left.
        GridItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        GridItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    LblTotal = rotulo(this, "LblTotal", 16);
    LblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PnPixCliente = new QWidget(this);
    PnPixCliente->setObjectName(QStringLiteral("PnPixCliente"));
    ImgQrCliente = new QrCodeView(PnPixCliente);
    ImgQrCliente->setObjectName(QStringLiteral("ImgQrCliente"));
    ImgQrCliente->setAccessibleName(QStringLiteral("QR code Pix"));
    LblPixCliente = rotulo(PnPixCliente, "LblPixCliente", 8);
    auto* pixLayout = new QVBoxLayout(PnPixCliente);
    pixLayout->addWidget(ImgQrCliente, 1);
    pixLayout->addWidget(LblPixCliente);
    // Hidden until mostrarPix.
    PnPixCliente->setVisible(false);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(LblLoja);
    esquerda->addWidget(GridItens, 1);
    esquerda->addWidget(LblTotal);
    auto* l = new QHBoxLayout(this);
    // The items side and the Pix panel share the width 3:2 when both are visible.
    l->addLayout(esquerda, 3);
    l->addWidget(PnPixCliente, 2);

    if (totalDoCaixa) {
        connect(totalDoCaixa, &QLineEdit::textChanged, this, &TFrmTelaCliente::mostrarTotal);
        // textChanged fires only on later edits, so the current total is shown once here.
        mostrarTotal(totalDoCaixa->text());
    }
    // Lets eventFilter see the till's Show and Hide events.
    till->installEventFilter(this);
    FrmTelaCliente = this;
    // If the till is not yet visible, its later Show event positions and shows this window.
    if (till->isVisible()) {
        posicionar();
        show();
    }
}

TFrmTelaCliente::~TFrmTelaCliente() {
    // Cleared only while the global still points to this instance.
    if (FrmTelaCliente == this)
        FrmTelaCliente = nullptr;
}

// On the second screen, whole, when there is one; otherwise a window beside the till's.
void TFrmTelaCliente::posicionar() {
    const QList<QScreen*> telas = QGuiApplication::screens();
    // Takes the first screen that is not the till's and covers it entirely.
    QScreen* doCaixa = m_till->screen();
    for (QScreen* s : telas) {
        if (s != doCaixa) {
            setGeometry(s->geometry());
            return;
        }
    }
    // With a single screen, only the size is set and placement is left to the window system.
    resize(800, 600);
}

bool TFrmTelaCliente::eventFilter(QObject* o, QEvent* e) {
    if (o == m_till) {
        if (e->type() == QEvent::Show) {
            posicionar();
            show();
        } else if (e->type() == QEvent::Hide) {
            hide();
        }
    }
    // The event is never consumed, so the till still handles its own Show and Hide.
    return QWidget::eventFilter(o, e);
}

void TFrmTelaCliente::mostrarTotal(const QString& texto) {
    // An empty total clears the label; for example, "12,50" becomes "TOTAL R$ 12,50".
    LblTotal->setText(texto.isEmpty() ? QString() : QStringLiteral("TOTAL R$ ") + texto);
}

void TFrmTelaCliente::mostrarPix(const QByteArray& payload, const QString& valorTexto,
                                 const QString& nome) {
    ImgQrCliente->setText(payload);
    // Three lines: the heading, the amount text and the name.
    LblPixCliente->setText(QStringLiteral("Pague com Pix\n%1\n%2").arg(valorTexto, nome));
    PnPixCliente->setVisible(true);
}

void TFrmTelaCliente::ocultarPix() {
    PnPixCliente->setVisible(false);
    // The code and the text are wiped so an old payment's QR code is not shown again.
    ImgQrCliente->setText({});
    LblPixCliente->clear();
}
