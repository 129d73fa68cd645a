#include "cash/USangria.h"

#include "kit/AbrirJanela.h"
#include "kit/ConferirCampos.h"
#include "controllers/USangriaController.h"
#include "data/DataModule.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/FormatarNumero.h"
#include "platform/PosPrinter.h"
#include "platform/Regional.h"
#include "pos/Gaveta.h"
#include "pos/ReceiptLayout.h"
#include "pos/UConsultaVendedor.h"
#include "pos/UCupom.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

bool saidaDoCampo(QEvent* e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TFrmSangria::TFrmSangria(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSangria"));
    setWindowTitle(QStringLiteral("Sangria"));

    auto* rotuloCaixa = new QLabel(QStringLiteral("Caixa Nº"), this);
    lblCaixa = new QLabel(this);
    lblCaixa->setObjectName(QStringLiteral("lblCaixa"));
    QFont fc = lblCaixa->font();
    fc.setBold(true);
    fc.setPointSize(fc.pointSize() + 10);
    lblCaixa->setFont(fc);
    rotuloCaixa->setBuddy(lblCaixa);

    PnDados = new QWidget(this);
    PnDados->setObjectName(QStringLiteral("PnDados"));
    EdtOperador = new QLineEdit(PnDados);
    EdtOperador->setObjectName(QStringLiteral("EdtOperador"));
    EdtOperador->setMaxLength(100);
    campoMaiusculo(EdtOperador);
    BtnLogin = new QPushButton(QStringLiteral("Pesquisar"), PnDados);
    BtnLogin->setObjectName(QStringLiteral("BtnLogin"));
    RdOpcao = new QGroupBox(PnDados);
    RdOpcao->setObjectName(QStringLiteral("RdOpcao"));
    RdGeraNoCupom = new QRadioButton(QStringLiteral("Gera no Cupom"), RdOpcao);
    RdGeraNoCupom->setObjectName(QStringLiteral("RdGeraNoCupom"));
    RdNaTela = new QRadioButton(QStringLiteral("Na Tela"), RdOpcao);
    RdNaTela->setObjectName(QStringLiteral("RdNaTela"));
    RdNaTela->setChecked(true);
    auto* opcoes = new QHBoxLayout(RdOpcao);
    opcoes->addWidget(RdGeraNoCupom);
    opcoes->addWidget(RdNaTela);
    EdtMotivo = new QLineEdit(PnDados);
    EdtMotivo->setObjectName(QStringLiteral("EdtMotivo"));
    EdtMotivo->setMaxLength(255); // the column's length
    campoMaiusculo(EdtMotivo);
    EdtValor = new QLineEdit(PnDados);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    EdtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* grade = new QGridLayout(PnDados);
    auto* lOperador = new QLabel(QStringLiteral("Cod.Operador"), PnDados);
    lOperador->setBuddy(EdtOperador);
    auto* lMotivo = new QLabel(QStringLiteral("Motivo"), PnDados);
    lMotivo->setBuddy(EdtMotivo);
    auto* lValor = new QLabel(QStringLiteral("Valor"), PnDados);
    lValor->setBuddy(EdtValor);
    grade->addWidget(lOperador, 0, 0);
    grade->addWidget(EdtOperador, 0, 1);
    grade->addWidget(BtnLogin, 0, 2);
    grade->addWidget(RdOpcao, 1, 0, 1, 3);
    grade->addWidget(lMotivo, 2, 0);
    grade->addWidget(EdtMotivo, 2, 1, 1, 2);
    grade->addWidget(lValor, 3, 0);
    grade->addWidget(EdtValor, 3, 1);
    PnDados->setEnabled(false);

    btnNovo = new QPushButton(QStringLiteral("Novo"), this);
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    BtnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    BtnSalvar->setEnabled(false);
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnAlterar->setVisible(false);
    btnDeletar = new QPushButton(QStringLiteral("Deletar"), this);
    btnDeletar->setObjectName(QStringLiteral("btnDeletar"));
    btnDeletar->setVisible(false);
    for (QPushButton* b : {BtnLogin, btnNovo, BtnSalvar, btnAlterar, btnDeletar})
        b->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(rotuloCaixa);
    topo->addWidget(lblCaixa);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnNovo, btnAlterar, btnDeletar, BtnSalvar})
        botoes->addWidget(b);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(PnDados);
    raiz->addLayout(botoes);

    setTabOrder(EdtOperador, BtnLogin);
    setTabOrder(BtnLogin, RdGeraNoCupom);
    setTabOrder(RdGeraNoCupom, RdNaTela);
    setTabOrder(RdNaTela, EdtMotivo);
    setTabOrder(EdtMotivo, EdtValor);
    setTabOrder(EdtValor, BtnSalvar);
    EnterAsTab::install(this);
    EdtValor->installEventFilter(this);

    connect(btnNovo, &QPushButton::clicked, this, [this] { Novo(); });
    connect(BtnLogin, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Pesquisar(); }); });
    connect(BtnSalvar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Salvar(); }); });
}

void TFrmSangria::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    runGuarded(this, [this] {
        lblCaixa->setText(DM->CdsUsuario.field(QStringLiteral("Caixa")).asString());
    });
}

bool TFrmSangria::eventFilter(QObject* o, QEvent* e)
{
    if (o == EdtValor && saidaDoCampo(e) && EdtValor->isEnabled()) {
        if (FormatarNumero(EdtValor))
            BtnSalvar->setFocus(Qt::TabFocusReason);
    }
    return QDialog::eventFilter(o, e);
}

void TFrmSangria::Novo()
{
    PnDados->setEnabled(true);
    BtnSalvar->setEnabled(true);
    EdtOperador->setFocus(Qt::OtherFocusReason);
}

void TFrmSangria::Pesquisar()
{
    UConsultaVendedor::Tela = QStringLiteral("Sangria");
    abrirJanela(this, FrmConsultaVendedor);
    EdtMotivo->setFocus(Qt::OtherFocusReason);
}

void TFrmSangria::Salvar()
{
    if (EdtOperador->text().isEmpty() || EdtMotivo->text().isEmpty() || EdtValor->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Preencha os campos."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
        return;
    }
    // A reason with control characters would reach the voucher's printer as commands; an amount
    // beyond the money range or not above zero is refused here, where it can be said (a text
    // that is no number stops below with the conversion error).
    if (!conferirCampo(EdtMotivo, Regra::Texto))
        return;
    double valor = 0;
    if (tryStrToFloat(QString(EdtValor->text()).remove(QLatin1Char('.')), &valor)) {
        if (!dentroDoLimite(valor)) {
            recusarValor(EdtValor);
            return;
        }
        if (valor <= 0) {
            dialogs().message(this, QStringLiteral("Valor da sangria deve ser maior que zero."),
                              QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
            EdtValor->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (!dialogs().yesNo(this, QStringLiteral("Deseja efetuar a Sangria ?")))
        return;

    TSangriaController controller;
    TSangriaModel& m = controller.SangriaModel();
    m.DataHora = TDateTime::now();
    m.Operador = strToInt(EdtOperador->text());
    m.Motivo = EdtMotivo->text();
    m.Caixa = DM->CdsUsuario.field(QStringLiteral("Caixa")).asInteger();
    m.Valor = strToFloat(QString(EdtValor->text()).remove(QLatin1Char('.')));
    if (!controller.inserir()) { // the entry stays for another try; the user is told
        dialogs().message(this,
                          QStringLiteral("A sangria não foi gravada. Verifique os dados e a conexão "
                                         "com o servidor e tente novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return;
    }

    PnDados->setEnabled(false);
    BtnSalvar->setEnabled(false);

    // The withdrawal is stored: the drawer opens (with the voucher when asked); a printer
    // failure is reported but does not undo or hold it.
    if (RdGeraNoCupom->isChecked()) {
        try {
            ImprimirDocumento(ComprovanteLinhas(), true);
        } catch (...) {
            dialogs().message(this,
                              QStringLiteral("Sangria gravada, mas o comprovante não foi impresso: ")
                                  + exceptionMessage(std::current_exception()),
                              QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        }
    } else {
        Gaveta::abrir(this);
    }
    dialogs().message(this, QStringLiteral("Sangria Efetuada com sucesso."), QStringLiteral("TILVAR"),
                      Dialogs::Icon::Information);
    accept();
}

QStringList TFrmSangria::ComprovanteLinhas() const
{
    using ReceiptLayout::centred;
    const QString regua = QStringLiteral("</linha_simples>");
    QStringList l = CabecalhoDocumento();
    l << centred(QStringLiteral("SANGRIA")) << regua;
    l << centred(QStringLiteral(" Data/Hora: ") + dateTimeToStr(TDateTime::now())) << regua;
    l << QStringLiteral("Operador:") + DM->CdsUsuario.field(QStringLiteral("Nome")).asString();
    l << QStringLiteral("Motivo:") + EdtMotivo->text();
    l << QStringLiteral("Valor:") + EdtValor->text();
    l << QStringLiteral("Caixa Nº:") + lblCaixa->text();
    l << QStringLiteral("Responsável.:__________________");
    l << regua;
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}
