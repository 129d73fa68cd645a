#include "cash/UFechamentoCaixa.h"

#include "kit/AbrirJanela.h"
#include "kit/ConferirCampos.h"
#include "cash/UConsultaCaixa.h"
#include "controllers/UCaixaController.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/ReceiptLayout.h"
#include "pos/UCupom.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>


namespace {

bool mudancaDeCampo(QEvent* e)
{
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The number in an amount box's text, thousands points ignored.
bool lerValor(const QString& texto, double* valor)
{
    return tryStrToFloat(QString(texto).remove(regional::kThousandSeparator), valor);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TValorEdit::TValorEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9.]*(,[0-9]{0,2})?$")), this));
}

QString TValorEdit::texto() const
{
    if (text().isEmpty())
        return {};
    double v = 0;
    if (!lerValor(text(), &v))
        return text();
    return formatFloat(QStringLiteral("0.00"), v);
}

void TValorEdit::setValor(double valor) { setText(formatFloat(QStringLiteral("#,##0.00"), valor)); }

void TValorEdit::setTexto(const QString& texto)
{
    double v = 0;
    if (tryStrToFloat(texto, &v))
        setValor(v);
    else
        setText(texto);
}

void TValorEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (isReadOnly() || text().isEmpty())
        return;
    double v = 0;
    if (lerValor(text(), &v))
        setValor(v);
    else
        clear(); // a lone "-" or ","
}

// ---------------------------------------------------------------------------------------------

TFrmFechamentoCaixa::TFrmFechamentoCaixa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFechamentoCaixa"));
    setWindowTitle(QStringLiteral("Fechamento do Caixa"));

    EdtCaixa = new QLineEdit(QStringLiteral("0"), this);
    EdtCaixa->setObjectName(QStringLiteral("EdtCaixa"));
    EdtCaixa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only the picker names the register: a typed name would not change which one is closed.
    EdtCaixa->setReadOnly(true);
    BtnPesqCaixa = new QPushButton(QStringLiteral("Pesquisar"), this);
    BtnPesqCaixa->setObjectName(QStringLiteral("BtnPesqCaixa"));
    lblValorInicial = new QLabel(QStringLiteral("0"), this);
    lblValorInicial->setObjectName(QStringLiteral("lblValorInicial"));

    auto valor = [this](const char* nome) {
        auto* e = new TValorEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    EdtDinheiro = valor("EdtDinheiro");
    EdtDebito = valor("EdtDebito");
    EdtCredito = valor("EdtCredito");
    EdtPix = valor("EdtPix");
    EdtOutros = valor("EdtOutros");
    EdtSangria = valor("EdtSangria");
    EdtTroco = valor("EdtTroco");
    EdtTotalDinheiro = valor("EdtTotalDinheiro");
    EdtTotalDinheiro->setReadOnly(true);

    RdOpcao = new QGroupBox(this);
    RdOpcao->setObjectName(QStringLiteral("RdOpcao"));
    RdGeraNoCupom = new QRadioButton(QStringLiteral("Gera no Cupom"), RdOpcao);
    RdGeraNoCupom->setObjectName(QStringLiteral("RdGeraNoCupom"));
    RdNaTela = new QRadioButton(QStringLiteral("Na Tela"), RdOpcao);
    RdNaTela->setObjectName(QStringLiteral("RdNaTela"));
    RdNaTela->setChecked(true);
    auto* opcoes = new QHBoxLayout(RdOpcao);
    opcoes->addWidget(RdGeraNoCupom);
    opcoes->addWidget(RdNaTela);

    BtnResumoCaixa = new QPushButton(QStringLiteral("Imprimir Resumo Caixa"), this);
    BtnResumoCaixa->setObjectName(QStringLiteral("BtnResumoCaixa"));
    BtnFecharCaixa = new QPushButton(QStringLiteral("Fechar Caixa"), this);
    BtnFecharCaixa->setObjectName(QStringLiteral("BtnFecharCaixa"));
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    for (QPushButton* b : {BtnPesqCaixa, BtnResumoCaixa, BtnFecharCaixa, BtnCancelar})
        b->setAutoDefault(false);

    auto* grade = new QGridLayout;
    int linha = 0;
    auto rotulo = [&](const QString& texto, QWidget* campo) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(campo);
        grade->addWidget(l, linha, 0);
        grade->addWidget(campo, linha, 1);
        ++linha;
    };
    rotulo(QStringLiteral("Escolha o Caixa para Fechar:"), EdtCaixa);
    grade->addWidget(BtnPesqCaixa, 0, 2);
    rotulo(QStringLiteral("Valor de Abertura:"), lblValorInicial);
    rotulo(QStringLiteral("Informe o valor que tem em Dinheiro"), EdtDinheiro);
    rotulo(QStringLiteral("Informe o valor que tem em Débito"), EdtDebito);
    rotulo(QStringLiteral("Informe o valor que tem em Crédito"), EdtCredito);
    rotulo(QStringLiteral("Informe o valor que tem em Pix"), EdtPix);
    rotulo(QStringLiteral("Informe o valor que tem em Outros"), EdtOutros);
    rotulo(QStringLiteral("Informe o valor que tem em Sangria"), EdtSangria);
    rotulo(QStringLiteral("Informe o valor que tem em Troco"), EdtTroco);
    rotulo(QStringLiteral("Total em Dinheiro"), EdtTotalDinheiro);
    grade->addWidget(RdOpcao, linha++, 0, 1, 3);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnResumoCaixa);
    botoes->addStretch();
    botoes->addWidget(BtnFecharCaixa);
    botoes->addWidget(BtnCancelar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(grade);
    raiz->addLayout(botoes);

    QWidget* ordem[] = {EdtCaixa,  BtnPesqCaixa, EdtDinheiro,      EdtDebito,     EdtCredito,
                        EdtPix,    EdtOutros,    EdtSangria,       EdtTroco,      EdtTotalDinheiro,
                        RdGeraNoCupom, RdNaTela, BtnResumoCaixa,   BtnFecharCaixa, BtnCancelar};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    EnterAsTab::install(this);
    EdtTotalDinheiro->installEventFilter(this);

    connect(BtnPesqCaixa, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { PesquisarCaixa(); }); });
    connect(BtnResumoCaixa, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { ResumoCaixa(); }); });
    connect(BtnFecharCaixa, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { FecharCaixa(); }); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmFechamentoCaixa::eventFilter(QObject* o, QEvent* e)
{
    if (o == EdtTotalDinheiro) {
        if (e->type() == QEvent::FocusIn && mudancaDeCampo(e))
            runGuarded(this, [this] { CalcularTotalDinheiro(); });
        else if (e->type() == QEvent::FocusOut && mudancaDeCampo(e)
                 && static_cast<QFocusEvent*>(e)->reason() == Qt::TabFocusReason)
            BtnFecharCaixa->setFocus(Qt::TabFocusReason);
    }
    return QDialog::eventFilter(o, e);
}

void TFrmFechamentoCaixa::PesquisarCaixa()
{
    UConsultaCaixa::Tela = QStringLiteral("FechaCaixa");
    abrirJanela(this, FrmConsultaCaixa);
    VerificarAbertura();
}

void TFrmFechamentoCaixa::VerificarAbertura()
{
    TCaixaController c;
    c.CaixaModel().CaixaId = NCaixa;
    if (!c.ConsultaValorInicial())
        return;
    const double inicial = c.CaixaModel().ValorInicial;
    if (inicial != 0) {
        lblValorInicial->setText(floatToStr(inicial));
        EdtDinheiro->setFocus(Qt::OtherFocusReason);
    } else {
        EdtCaixa->clear();
        dialogs().message(this, QStringLiteral("Este caixa esta fechado !"), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Information);
    }
}

void TFrmFechamentoCaixa::ResumoCaixa()
{
    TCaixaController c;
    c.CaixaModel().CaixaId = NCaixa;
    c.ResumoFinanceiro(); // amounts not read stay 0
    const TCaixaModel& m = c.CaixaModel();
    if (RdGeraNoCupom->isChecked()) {
        ImprimirDocumento(
            ResumoLinhas(m.Dinheiro, m.Debito, m.Credito, m.Pix, m.Outros, m.Sangria, m.Troco));
    } else {
        EdtDinheiro->setTexto(floatToStr(m.Dinheiro));
        EdtDebito->setTexto(floatToStr(m.Debito));
        EdtCredito->setTexto(floatToStr(m.Credito));
        EdtPix->setTexto(floatToStr(m.Pix));
        EdtOutros->setTexto(floatToStr(m.Outros));
        EdtSangria->setTexto(floatToStr(m.Sangria));
        EdtTroco->setTexto(floatToStr(m.Troco));
    }
    EdtDinheiro->setFocus(Qt::OtherFocusReason);
}

void TFrmFechamentoCaixa::CalcularTotalDinheiro()
{
    // An empty box counts as 0, as it does when the register is closed.
    auto ler = [](const QString& texto) { return texto.isEmpty() ? 0.0 : strToFloat(texto); };
    const double total = ler(lblValorInicial->text()) + ler(EdtDinheiro->texto())
                         - ler(EdtTroco->texto()) - ler(EdtSangria->texto());
    EdtTotalDinheiro->setTexto(floatToStr(total));
}

void TFrmFechamentoCaixa::FecharCaixa()
{
    if (EdtCaixa->text() == QStringLiteral("0") || EdtCaixa->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Escolha o Caixa."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
        EdtCaixa->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The amount boxes take any number of digits: amounts beyond the money range are refused.
    for (TValorEdit* e : {EdtDinheiro, EdtDebito, EdtCredito, EdtPix, EdtOutros, EdtSangria, EdtTroco})
        if (!e->isReadOnly() && !conferirCampo(e, Regra::Valor))
            return;
    if (!dialogs().yesNo(this, QStringLiteral("Deseja fechar o caixa ?"), QStringLiteral("Pedido de Venda")))
        return;

    TCaixaController c;
    TCaixaModel& m = c.CaixaModel();
    // Cash counts only above zero ("0,00" and negative texts sort before it).
    const QString dinheiro = EdtDinheiro->texto();
    if (!dinheiro.isEmpty() && QString::compare(dinheiro, QStringLiteral("0,00"), Qt::CaseSensitive) > 0)
        m.Dinheiro = strToFloat(dinheiro);
    auto ler = [](TValorEdit* e, double& destino) {
        const QString t = e->texto();
        if (!t.isEmpty())
            destino = strToFloat(t);
    };
    ler(EdtDebito, m.Debito);
    ler(EdtCredito, m.Credito);
    ler(EdtPix, m.Pix);
    ler(EdtOutros, m.Outros);
    ler(EdtSangria, m.Sangria);
    ler(EdtTroco, m.Troco);
    m.CaixaId = NCaixa;
    m.ValorFinal = m.Dinheiro + m.Debito + m.Credito + m.Pix + m.Outros - (m.Sangria + m.Troco);
    if (!c.FecharCaixa())
        return;
    dialogs().message(this, QStringLiteral("Caixa Fechado com Sucesso."), QStringLiteral("PDV"),
                      Dialogs::Icon::Information);
    accept();
}

QStringList TFrmFechamentoCaixa::ResumoLinhas(double dinheiro, double debito, double credito,
                                              double pix, double outros, double sangria,
                                              double troco) const
{
    using ReceiptLayout::centred;
    using ReceiptLayout::padRight;
    const QString regua = QStringLiteral("</linha_simples>");
    auto total = [](const QString& rotulo, double v) {
        return padRight(rotulo, 38) + formatFloat(QStringLiteral("#,###,##0.00"), v);
    };
    QStringList l = CabecalhoDocumento();
    l << centred(QStringLiteral("RESUMO DO CAIXA")) << regua;
    l << centred(QStringLiteral(" Data/Hora: ") + dateTimeToStr(TDateTime::now())) << regua;
    l << total(QStringLiteral("TotalDinheiro:R$"), dinheiro);
    l << total(QStringLiteral("TotalDebito:R$"), debito);
    l << total(QStringLiteral("TotalCredito:R$"), credito);
    l << total(QStringLiteral("TotalPix:R$"), pix);
    l << total(QStringLiteral("TotalOutros:R$"), outros);
    l << total(QStringLiteral("TotalSangria:R$"), sangria);
    l << total(QStringLiteral("TotalTroco:R$"), troco);
    l << QStringLiteral("Caixa: ") + EdtCaixa->text();
    l << regua;
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}
