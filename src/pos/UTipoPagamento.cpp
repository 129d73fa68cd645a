/*
 * A payment dialog driven by function keys. F5 and F6 settle the whole amount due by debit or
 * credit. F8 either shows a Pix code in TPainelPix and waits for Enter or Esc, or records Pix at
 * once. F1 opens a split form that F11 confirms. Every result is written into the Venda globals;
 * done() then checks the CPF, hides the Pix code and asks about the receipt before closing. Each
 * child control forwards its key presses to tratarTecla through the event filter. showEvent
 * snapshots TotalVenda from EdtTotalPedido, so the opener must fill that field before showing the
 * dialog.
 */
#include "pos/UTipoPagamento.h"

#include "kit/ConferirCampos.h"
#include "platform/Calculadora.h"
#include "platform/Icones.h"
#include "platform/Currency.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "platform/Validators.h"
#include "pos/EstadoVenda.h"
#include "pos/NFCeVenda.h"
#include "pos/PainelPix.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

QLineEdit* campoValor(QWidget* parent, const char* nome)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// autoDefault is off so that Enter in an amount field never presses a payment button.
QPushButton* botaoPlano(QWidget* parent, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setMinimumHeight(48);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    b->setFont(f);
    return b;
}

} // namespace

TFrmTipoPagamento::TFrmTipoPagamento(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmTipoPagamento"));
    setWindowTitle(QStringLiteral("Tipo de Pagamento"));
    // No buttons in the title bar: the window ends by a payment key or by Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFocusPolicy(Qt::StrongFocus);

    auto* titulo = new QLabel(QStringLiteral("ESCOLHA O TIPO DE PAGAMENTO"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 6);
    titulo->setFont(ft);
    auto* dica = new QLabel(QStringLiteral("ESC - para cancelar o pagamento"), this);
    dica->setObjectName(QStringLiteral("lblEsc"));
    dica->setAlignment(Qt::AlignCenter);

    BtnDinheiro = botaoPlano(this, QStringLiteral("F1 - Informar"), "BtnDinheiro");
    BtnDebito = botaoPlano(this, QStringLiteral("F5 - Débito"), "BtnDebito");
    BtnCredito = botaoPlano(this, QStringLiteral("F6 - Crédito"), "BtnCredito");
    BtnPix = botaoPlano(this, QStringLiteral("F8 - Pix"), "BtnPix");
    for (QPushButton* b : {BtnDinheiro, BtnDebito, BtnCredito, BtnPix})
        b->setFocusPolicy(Qt::NoFocus); // keys drive them; Tab stays among the amounts

    PnValores = new QWidget(this);
    PnValores->setObjectName(QStringLiteral("PnValores"));
    EdtDinheiro = campoValor(PnValores, "EdtDinheiro");
    EdtDebito = campoValor(PnValores, "EdtDebito");
    EdtCredito = campoValor(PnValores, "EdtCredito");
    EdtCheque = campoValor(PnValores, "EdtCheque");
    EdtPix = campoValor(PnValores, "EdtPix");
    EdtOutros = campoValor(PnValores, "EdtOutros");
    EdtTotalPedido = campoValor(PnValores, "EdtTotalPedido");
    EdtTroco = campoValor(PnValores, "EdtTroco");
    // The amount due and the change are shown, not typed.
    for (QLineEdit* e : {EdtTotalPedido, EdtTroco}) {
        e->setFrame(false);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QFont f = e->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        e->setFont(f);
    }
    // Confirmar tests the text against exactly "0" to tell whether change is due, so the field
    // starts that way.
    EdtTroco->setText(QStringLiteral("0"));
    BtnFinalizar = new QPushButton(QStringLiteral("F11 - CONFIRMAR"), PnValores);
    BtnFinalizar->setObjectName(QStringLiteral("BtnFinalizar"));
    BtnFinalizar->setAutoDefault(false);
    ImgCalculadora = new QToolButton(PnValores);
    ImgCalculadora->setObjectName(QStringLiteral("ImgCalculadora"));
    ImgCalculadora->setIcon(iconeCalculadora());
    ImgCalculadora->setIconSize(QSize(28, 28));
    ImgCalculadora->setToolTip(QStringLiteral("Calculadora"));
    ImgCalculadora->setAccessibleName(QStringLiteral("Calculadora"));
    ImgCalculadora->setAutoRaise(true);
    ImgCalculadora->setFocusPolicy(Qt::NoFocus);

    auto* grade = new QGridLayout(PnValores);
    int linha = 0;
    // Each call adds a label and field row and advances the captured linha; after the eight rows,
    // linha is 8, the row used for the calculator and confirm button.
    auto rotulo = [&](const QString& texto, QLineEdit* campo) {
        auto* l = new QLabel(texto, PnValores);
        l->setBuddy(campo);
        grade->addWidget(l, linha, 0);
        grade->addWidget(campo, linha, 1);
        ++linha;
    };
    rotulo(QStringLiteral("Dinheiro"), EdtDinheiro);
    rotulo(QStringLiteral("Débito"), EdtDebito);
    rotulo(QStringLiteral("Crédito"), EdtCredito);
    rotulo(QStringLiteral("Cheque"), EdtCheque);
    rotulo(QStringLiteral("Pix"), EdtPix);
    rotulo(QStringLiteral("Outros"), EdtOutros);
    rotulo(QStringLiteral("Total A Receber"), EdtTotalPedido);
    rotulo(QStringLiteral("Troco"), EdtTroco);
    grade->addWidget(ImgCalculadora, linha, 0);
    grade->addWidget(BtnFinalizar, linha, 1);
    PnValores->setVisible(false);
    PnPix = new TPainelPix(this);
    EnterAsTab::setExcluded(PnPix); // Enter confirms the Pix received there

    // "CPF na nota" (a company that issues NFC-e): typed before the payment key, empty allowed.
    PnCpf = new QWidget(this);
    PnCpf->setObjectName(QStringLiteral("PnCpf"));
    EdtCpf = new QLineEdit(PnCpf);
    EdtCpf->setObjectName(QStringLiteral("EdtCpf"));
    // Fourteen characters fit a CPF written with its dots and dash (11 digits plus 3 separators).
    EdtCpf->setMaxLength(14);
    auto* lblCpf = new QLabel(QStringLiteral("CPF na nota"), PnCpf);
    lblCpf->setBuddy(EdtCpf);
    auto* linhaCpf = new QHBoxLayout(PnCpf);
    linhaCpf->setContentsMargins(0, 0, 0, 0);
    linhaCpf->addWidget(lblCpf);
    linhaCpf->addWidget(EdtCpf);
    // Decided once at construction; done() reads this through isHidden.
    PnCpf->setVisible(NFCeVenda::ativa());

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnDinheiro, BtnDebito, BtnCredito, BtnPix})
        botoes->addWidget(b);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(titulo);
    raiz->addWidget(dica);
    raiz->addLayout(botoes);
    raiz->addWidget(PnCpf);
    auto* valores = new QHBoxLayout;
    valores->addWidget(PnValores);
    valores->addWidget(PnPix);
    raiz->addLayout(valores);
    // With a fixed size constraint the dialog grows and shrinks as PnValores and PnPix appear or
    // disappear; centrar re-centres it afterwards.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order runs through the six amounts, then the confirm button, then the CPF.
    setTabOrder(EdtDinheiro, EdtDebito);
    setTabOrder(EdtDebito, EdtCredito);
    setTabOrder(EdtCredito, EdtCheque);
    setTabOrder(EdtCheque, EdtPix);
    setTabOrder(EdtPix, EdtOutros);
    setTabOrder(EdtOutros, BtnFinalizar);
    setTabOrder(BtnFinalizar, EdtCpf);

    // The filters below cover only the children that exist at this point.
    EnterAsTab::install(this);
    // Keys are seen before the controls: every control reports its key presses here first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(BtnDinheiro, &QPushButton::clicked, this, [this] { Informar(); });
    connect(BtnDebito, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { PagarDebito(); }); });
    connect(BtnCredito, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { PagarCredito(); }); });
    connect(BtnPix, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { PagarPix(); }); });
    connect(BtnFinalizar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Confirmar(); }); });
    connect(ImgCalculadora, &QToolButton::clicked, this, [this] { abrirCalculadora(); });
    // Every edit of the Pix amount re-evaluates the QR panel.
    connect(EdtPix, &QLineEdit::textChanged, this, [this] { pixDigitado(); });
}

void TFrmTipoPagamento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows, such as the window system restoring the window, keep the current state;
    // only a show requested by code resets it.
    if (e->spontaneous())
        return;
    centrar();
    TelaCancela = false;
    // Zeroed first, so a total that fails to convert inside runGuarded leaves TotalVenda at 0.
    TotalVenda = 0;
    runGuarded(this, [this] { TotalVenda = strToFloat(EdtTotalPedido->text()); });
    // Focus on the dialog itself sends keys to keyPressEvent until F1 moves focus into the form.
    setFocus(Qt::OtherFocusReason);
}

void TFrmTipoPagamento::centrar()
{
    // adjustSize runs first so that rect() matches the panels now visible before centring.
    adjustSize();
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Re-reads the field on every call, unlike the TotalVenda snapshot taken at showing.
double TFrmTipoPagamento::valorDevido() const { return strToFloat(EdtTotalPedido->text()); }

void TFrmTipoPagamento::Informar()
{
    PnValores->setVisible(true);
    EdtDinheiro->setFocus(Qt::OtherFocusReason);
}

// One electronic means settles the whole amount due: the split holds that means alone, so the
// stored payment never exceeds the sale whatever was tried before in this showing.
namespace {
// Example: a form attempt left Dinheiro 40 and Pix 60; F5 with 100 due zeroes every means, Troco
// included, and then sets Debito to 100.
void somenteUmMeio(double& meio, double valor)
{
    Venda::Dinheiro = Venda::Debito = Venda::Credito = 0;
    Venda::Cheque = Venda::Outros = Venda::Pix = Venda::Troco = 0;
    meio = valor;
}
} // namespace

void TFrmTipoPagamento::PagarDebito()
{
    somenteUmMeio(Venda::Debito, valorDevido());
    accept();
}

void TFrmTipoPagamento::PagarCredito()
{
    somenteUmMeio(Venda::Credito, valorDevido());
    accept();
}

void TFrmTipoPagamento::PagarPix()
{
    // While a code is waiting for confirmation, a second F8 does nothing.
    if (PnPix->aguardando())
        return;
    // With the shop's key the code is shown first; the cashier confirms when the money is in.
    if (PnPix->mostrar(valorDevido(), Venda::CodPedido, true)) {
        centrar();
        PnPix->setFocus(Qt::OtherFocusReason);
        return;
    }
    somenteUmMeio(Venda::Pix, valorDevido());
    accept();
}

void TFrmTipoPagamento::ConfirmarPix()
{
    // The amount is the one shown in the code, read before the panel is hidden.
    const double valor = PnPix->valor();
    PnPix->ocultar();
    somenteUmMeio(Venda::Pix, valor);
    accept();
}

void TFrmTipoPagamento::VoltarPix()
{
    PnPix->ocultar();
    // If the form already holds a valid Pix amount, this shows the panel again for that amount.
    pixDigitado();
    centrar();
    if (PnValores->isVisible())
        EdtDinheiro->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// A Pix amount typed in the form shows its code beside the fields.
void TFrmTipoPagamento::pixDigitado()
{
    // Typing does not replace a code that is waiting for confirmation.
    if (PnPix->aguardando())
        return;
    double v = 0;
    const bool antes = PnPix->isVisible();
    // Only positive amounts within the money range show a code; text such as "abc", "0" or "-5"
    // hides the panel.
    if (tryStrToFloat(EdtPix->text(), &v) && dentroDoLimite(v) && v > 0)
        PnPix->mostrar(v, Venda::CodPedido, false);
    else
        PnPix->ocultar();
    // Re-centres only when the panel appeared or vanished, because only then does the size change.
    if (PnPix->isVisible() != antes)
        centrar();
}

void TFrmTipoPagamento::CalcularTroco()
{
    // Reset first, so a case with no change leaves exactly "0" for Confirmar to test.
    EdtTroco->setText(QStringLiteral("0"));
    // Cash beyond the money range counts as none here (it would overflow); confirming refuses it.
    const double lido = strToFloatDef(EdtDinheiro->text(), 0);
    // Example: 50 due and 70 in cash give change of 20, shown as "20.00" and stored in
    // Venda::Troco.
    const Currency dinheiro = Currency::fromDouble(dentroDoLimite(lido) ? lido : 0);
    const Currency devido = Currency::fromDouble(TotalVenda);
    if (dinheiro > devido) {
        const Currency troco = dinheiro - devido;
        EdtTroco->setText(formatCurr(QStringLiteral("0.00"), troco));
        Venda::Troco = troco.toDouble();
    } else {
        Venda::Troco = 0;
    }
}

void TFrmTipoPagamento::Confirmar()
{
    // The change always follows the cash as it reads now, also when F11 is pressed before the
    // cash field was left: a stale change must never close the window.
    // Amounts beyond the money range ("1e30") are refused by name first; a text that is no number
    // stops below with the conversion error.
    for (QLineEdit* e : {EdtDinheiro, EdtDebito, EdtCredito, EdtCheque, EdtOutros, EdtPix}) {
        double v = 0;
        if (tryStrToFloat(e->text(), &v) && !dentroDoLimite(v)) {
            recusarValor(e);
            return;
        }
    }
    // The change is recomputed from the cash field as it reads now, before any amount is stored.
    CalcularTroco();
    if (!EdtDinheiro->text().isEmpty())
        Venda::Dinheiro = strToFloat(EdtDinheiro->text());
    // When change is due, only the cash is read and the other fields are ignored.
    if (Venda::Troco == 0) {
        if (!EdtDebito->text().isEmpty())
            Venda::Debito = strToFloat(EdtDebito->text());
        if (!EdtCredito->text().isEmpty())
            Venda::Credito = strToFloat(EdtCredito->text());
        if (!EdtCheque->text().isEmpty())
            Venda::Cheque = strToFloat(EdtCheque->text());
        if (!EdtOutros->text().isEmpty())
            Venda::Outros = strToFloat(EdtOutros->text());
        if (!EdtPix->text().isEmpty())
            Venda::Pix = strToFloat(EdtPix->text());
    }
    const double pago = Venda::Debito + Venda::Credito + Venda::Dinheiro + Venda::Pix
                        + Venda::Cheque + Venda::Outros;
    // Compared as Currency values; example: 100 due, 40 cash and 60 debit give 100 paid, so the
    // window closes.
    if (Currency::fromDouble(pago) == Currency::fromDouble(TotalVenda)) {
        accept();
        return;
    }
    // Cash above the amount due produced change, so the payment is accepted.
    if (EdtTroco->text() != QStringLiteral("0")) {
        accept();
        return;
    }
    // Example: 100 due with only 40 in cash reports that 60 is still missing and leaves the window
    // open.
    dialogs().message(this,
                      QStringLiteral("Faltam lançar: R$") + floatToStr(TotalVenda - pago)
                          + QStringLiteral(" Reais."),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}

void TFrmTipoPagamento::Cancelar()
{
    if (!dialogs().yesNo(this, QStringLiteral("Deseja Cancelar o Pagamento?")))
        return;
    // Set before reject so that done() skips both the CPF check and the receipt question.
    TelaCancela = true;
    Venda::TipoPagamento = QStringLiteral("Cancelado");
    if (PnValores->isVisible()) {
        for (QLineEdit* e : {EdtDinheiro, EdtDebito, EdtCredito, EdtCheque, EdtOutros})
            e->clear();
        EdtTroco->setText(QStringLiteral("0"));
    }
    reject();
}

void TFrmTipoPagamento::done(int r)
{
    // Skipped on cancellation and when the CPF panel was hidden at construction.
    if (!TelaCancela && !PnCpf->isHidden()) {
        // A CPF with wrong check digits is refused before the payment closes the window.
        const QString cpf = somenteDigitos(EdtCpf->text());
        if (!EdtCpf->text().trimmed().isEmpty() && !cpfValido(EdtCpf->text())) {
            dialogs().message(this, QStringLiteral("CPF inválido: confira os dígitos ou deixe em branco."),
                              QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
            EdtCpf->setFocus(Qt::OtherFocusReason);
            // Returning without calling QDialog::done keeps the window open, even though accept or
            // reject was called.
            return;
        }
        Venda::Cpf = cpf;
    }
    PnPix->ocultar(); // the customer display stops showing the code
    // Asked only for a completed payment, after the CPF has passed.
    if (!TelaCancela && dialogs().yesNo(this, QStringLiteral("Deseja Imprimir o Cupom ?")))
        Venda::ImprimirCumpo = true;
    QDialog::done(r);
}

void TFrmTipoPagamento::closeEvent(QCloseEvent* e)
{
    // The system's close command is a cancellation, never a payment of nothing.
    e->ignore();
    // The close is always ignored here; only a yes in Cancelar ends the dialog through reject.
    runGuarded(this, [this] { Cancelar(); });
}

bool TFrmTipoPagamento::tratarTecla(int key)
{
    if (PnPix->aguardando()) { // only the code's own keys while it waits
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            runGuarded(this, [this] { ConfirmarPix(); });
        else if (key == Qt::Key_Escape)
            VoltarPix();
        else if (key == Qt::Key_F4)
            PnPix->copiar();
        // Every other key is swallowed while the code waits, so no payment key can fire meanwhile.
        return true;
    }
    switch (key) {
    // F4 copies the Pix text even when no code is waiting.
    case Qt::Key_F4: PnPix->copiar(); return true;
    case Qt::Key_F1: Informar(); return true;
    case Qt::Key_F5: runGuarded(this, [this] { PagarDebito(); }); return true;
    case Qt::Key_F6: runGuarded(this, [this] { PagarCredito(); }); return true;
    case Qt::Key_F8: runGuarded(this, [this] { PagarPix(); }); return true;
    case Qt::Key_F11: runGuarded(this, [this] { Confirmar(); }); return true;
    case Qt::Key_Escape: runGuarded(this, [this] { Cancelar(); }); return true;
    // false leaves the key to the control or to QDialog.
    default: return false;
    }
}

void TFrmTipoPagamento::keyPressEvent(QKeyEvent* e)
{
    // Reached when the dialog itself has focus, as it does right after showing.
    if (!tratarTecla(e->key()))
        QDialog::keyPressEvent(e);
}

bool TFrmTipoPagamento::eventFilter(QObject* o, QEvent* e)
{
    // A key handled by tratarTecla returns true, which stops the control from also receiving it.
    if (e->type() == QEvent::KeyPress && o != this) {
        if (tratarTecla(static_cast<QKeyEvent*>(e)->key()))
            return true;
    } else if (e->type() == QEvent::FocusOut && o == EdtDinheiro) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Focus lost because the window was deactivated or a popup opened does not recompute the
        // change.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            runGuarded(this, [this] { CalcularTroco(); });
    }
    return QDialog::eventFilter(o, e);
}

void TFrmTipoPagamento::abrirCalculadora()
{
    // Uses the same runGuarded wrapper as the payment actions.
    runGuarded(this, [this] { Calculadora::calcular(this); });
}
