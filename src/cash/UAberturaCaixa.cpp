#include "cash/UAberturaCaixa.h"

#include "kit/ConferirCampos.h"
#include "controllers/CertificadoUso.h"
#include "controllers/UCaixaController.h"
#include "pos/NFCeVenda.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/UConsultaVendedor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TFrmAberturaCaixa::TFrmAberturaCaixa(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAberturaCaixa"));
    setWindowTitle(QStringLiteral("Abertura de Caixa"));

    EdtOperador = new QLineEdit(this);
    EdtOperador->setObjectName(QStringLiteral("EdtOperador"));
    // Shows who opens; the operator is changed through "Pesquisar", so typing here would change
    // nothing that is sent.
    EdtOperador->setReadOnly(true);
    BtnPesqOperador = new QPushButton(QStringLiteral("Pesquisar"), this);
    BtnPesqOperador->setObjectName(QStringLiteral("BtnPesqOperador"));
    BtnPesqOperador->setAccessibleDescription(QStringLiteral("Pesquisar Operador"));
    edtCaixa = new QLineEdit(this);
    edtCaixa->setObjectName(QStringLiteral("edtCaixa"));
    edtCaixa->setMaxLength(100);
    EdtValorInicial = new QLineEdit(this);
    EdtValorInicial->setObjectName(QStringLiteral("EdtValorInicial"));
    EdtValorInicial->setToolTip(QStringLiteral("Informe o Valor de Abertura de Caixa (Troco)"));
    EdtValorInicial->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    for (QPushButton* b : {BtnPesqOperador, BtnConfirmar})
        b->setAutoDefault(false);

    auto* lblOperador = new QLabel(QStringLiteral("Operador"), this);
    lblOperador->setBuddy(EdtOperador);
    auto* lblCaixa = new QLabel(QStringLiteral("Caixa"), this);
    lblCaixa->setBuddy(edtCaixa);
    auto* lblValor = new QLabel(QStringLiteral("Valor Inicial"), this);
    lblValor->setBuddy(EdtValorInicial);

    auto* linhaOperador = new QHBoxLayout;
    linhaOperador->addWidget(EdtOperador, 1);
    linhaOperador->addWidget(BtnPesqOperador);
    auto* form = new QFormLayout;
    form->addRow(lblOperador, linhaOperador);
    form->addRow(lblCaixa, edtCaixa);
    form->addRow(lblValor, EdtValorInicial);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(botoes);
    setMinimumWidth(420);

    setTabOrder(EdtOperador, BtnPesqOperador);
    setTabOrder(BtnPesqOperador, edtCaixa);
    setTabOrder(edtCaixa, EdtValorInicial);
    setTabOrder(EdtValorInicial, BtnConfirmar);
    EnterAsTab::install(this);

    connect(BtnPesqOperador, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { PesquisarOperador(); }); });
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmAberturaCaixa::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_preenchido) {
        m_preenchido = true;
        runGuarded(this, [this] {
            const ResultSet& usuario = DM->CdsUsuario;
            edtCaixa->setText(usuario.field(QStringLiteral("NomeCaixa")).asString());
            EdtOperador->setText(usuario.field(QStringLiteral("Nome")).asString());
        });
    }
    EdtValorInicial->setFocus();
}

void TFrmAberturaCaixa::PesquisarOperador() {
    UConsultaVendedor::Tela = QStringLiteral("AberturaCaixa");
    struct Release {
        ~Release() {
            delete FrmConsultaVendedor;
            FrmConsultaVendedor = nullptr;
        }
    } release;
    FrmConsultaVendedor = new TFrmConsultaVendedor(this);
    if (FrmConsultaVendedor->exec() == QDialog::Accepted)
        m_operadorEscolhido = true;
    EdtValorInicial->setFocus();
}

void TFrmAberturaCaixa::Confirmar() {
    auto avisar = [this](const QString& texto, QWidget* foco) {
        dialogs().message(this, texto, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        if (foco)
            foco->setFocus();
    };

    if (EdtValorInicial->text().trimmed().isEmpty()) {
        dialogs().message(this, QStringLiteral("Informe o valor Inicial."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        EdtValorInicial->setFocus();
        return;
    }
    // Not a number under the regional settings: the conversion error stops here, nothing is sent.
    const double valorInicial = strToFloat(EdtValorInicial->text());
    // The server refuses a negative float; say so here instead of a vague failure.
    if (valorInicial < 0) {
        avisar(QStringLiteral("O valor inicial não pode ser negativo."), EdtValorInicial);
        return;
    }
    // "1e30" reads as a number but no till holds it: the money range applies.
    if (!conferirCampo(EdtValorInicial, Regra::Valor))
        return;

    // An empty name would match every register; refuse rather than open whichever comes first.
    const QString nome = edtCaixa->text().trimmed();
    if (nome.isEmpty()) {
        avisar(QStringLiteral("Informe o Caixa."), edtCaixa);
        return;
    }

    TCaixaController controller;
    TCaixaModel& modelo = controller.CaixaModel();
    modelo.Fechamento = false;
    if (!controller.Consultar()) {
        avisar(
            QStringLiteral("Não foi possível carregar a lista de caixas. O caixa não foi aberto."),
            nullptr);
        return;
    }
    ResultSet& caixas = DM->CdsCaixa;
    if (!caixas.hasColumn(QStringLiteral("NomeCaixa")) ||
        !caixas.locatePrefix(QStringLiteral("NomeCaixa"), nome)) {
        avisar(
            QStringLiteral("Nenhum caixa com o nome \"%1\" foi encontrado. O caixa não foi aberto.")
                .arg(nome),
            edtCaixa);
        return;
    }
    const QString nomeCaixa = caixas.field(QStringLiteral("NomeCaixa")).asString();
    modelo.CaixaId = caixas.field(QStringLiteral("CaixaID")).asInteger();
    modelo.ValorInicial = valorInicial;
    modelo.CodFunc = m_operadorEscolhido
                         ? UAberturaCaixa::CodFunc
                         : DM->CdsUsuario.field(QStringLiteral("Codigo")).asInteger();

    if (controller.AbrirCaixa()) {
        dialogs().message(this, QStringLiteral("O caixa está aberto."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Information);
        if (NFCeVenda::ativa()) {
            const QString problema = certificadoInutilizavel();
            if (!problema.isEmpty())
                dialogs().message(this, problema, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        }
        accept();
        return;
    }

    // Refused: tell an already open register apart from any other failure.
    TCaixaController situacao;
    situacao.CaixaModel().CaixaId = modelo.CaixaId;
    if (situacao.ConsultaValorInicial() && situacao.CaixaModel().ValorInicial != 0)
        avisar(QStringLiteral("O caixa %1 já está aberto. Feche-o antes de abri-lo novamente.")
                   .arg(nomeCaixa),
               EdtValorInicial);
    else
        avisar(QStringLiteral("Não foi possível abrir o caixa %1. Verifique a conexão com o "
                              "servidor e tente novamente.")
                   .arg(nomeCaixa),
               EdtValorInicial);
}
