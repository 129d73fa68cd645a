#include "kit/CamposCadastro.h"
#include "registries/UConfiguracaoFiscal.h"

#include "controllers/UNFCeController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "controllers/CertificadoEstacao.h"
#include "fiscal/Certificado.h"
#include "platform/AppConfig.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "registries/UPainelRespTec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

QString situacaoCertificado() {
    const AppConfig::Fiscal& f = appConfig().fiscal;
    if (f.certificado.trimmed().isEmpty() && f.assinador.trimmed().isEmpty())
        return {};
    try {
        const nfce::Signatario::Situacao c = signatarioDaEstacao().situacao();
        return QStringLiteral("Certificado: %1 - válido até %2")
            .arg(c.titular, c.validoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

std::optional<int> diasParaVencerCertificado() {
    const AppConfig::Fiscal& f = appConfig().fiscal;
    if (f.certificado.trimmed().isEmpty() && f.assinador.trimmed().isEmpty())
        return std::nullopt;
    try {
        const nfce::Signatario::Situacao c = signatarioDaEstacao().situacao();
        return int(QDate::currentDate().daysTo(c.validoAte.toLocalTime().date()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TFrmConfiguracaoFiscal::TFrmConfiguracaoFiscal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConfiguracaoFiscal"));
    setWindowTitle(QStringLiteral("Configuração Fiscal"));

    CmbUF = new QComboBox(this);
    CmbUF->setObjectName(QStringLiteral("CmbUF"));
    CmbUF->addItems({"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                     "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"});
    EdtMunicipio = campoComPadrao(this, "EdtMunicipio", 7, "[0-9]{0,7}");
    EdtCidade = campoComPadrao(this, "EdtCidade", 60);
    EdtBairro = campoComPadrao(this, "EdtBairro", 60);
    EdtCep = campoComPadrao(this, "EdtCep", 9, "[0-9]{0,5}-?[0-9]{0,3}");
    EdtIE = campoComPadrao(this, "EdtIE", 14, "[0-9]{0,14}");
    CmbCRT = new QComboBox(this);
    CmbCRT->setObjectName(QStringLiteral("CmbCRT"));
    CmbCRT->addItem(QStringLiteral("1 - Simples Nacional"), 1);
    CmbCRT->addItem(QStringLiteral("2 - Simples Nacional, excesso de sublimite"), 2);
    CmbCRT->addItem(QStringLiteral("3 - Regime Normal"), 3);
    CmbCRT->addItem(QStringLiteral("4 - MEI"), 4);
    CmbAmbiente = new QComboBox(this);
    CmbAmbiente->setObjectName(QStringLiteral("CmbAmbiente"));
    CmbAmbiente->addItem(QStringLiteral("2 - Homologação"), 2);
    CmbAmbiente->addItem(QStringLiteral("1 - Produção"), 1);
    EdtCscId = campoComPadrao(this, "EdtCscId", 6, "[0-9]{0,6}");
    EdtCsc = campoComPadrao(this, "EdtCsc", 36, "[0-9A-Za-z]{0,36}");
    EdtCsc->setEchoMode(QLineEdit::Password);
    ChkAtivo = new QCheckBox(QStringLiteral("Emitir NFC-e nas vendas"), this);
    ChkAtivo->setObjectName(QStringLiteral("ChkAtivo"));
    LblCertificado = new QLabel(this);
    LblCertificado->setObjectName(QStringLiteral("LblCertificado"));
    LblCertificado->setWordWrap(true);
    BtnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));

    auto* form = new QFormLayout;
    linhaRotulada(form, this, QStringLiteral("UF"), CmbUF);
    linhaRotulada(form, this, QStringLiteral("Código IBGE do Município"), EdtMunicipio);
    linhaRotulada(form, this, QStringLiteral("Município"), EdtCidade);
    linhaRotulada(form, this, QStringLiteral("Bairro"), EdtBairro);
    linhaRotulada(form, this, QStringLiteral("CEP"), EdtCep);
    linhaRotulada(form, this, QStringLiteral("Inscrição Estadual"), EdtIE);
    linhaRotulada(form, this, QStringLiteral("Regime Tributário"), CmbCRT);
    linhaRotulada(form, this, QStringLiteral("Ambiente"), CmbAmbiente);
    linhaRotulada(form, this, QStringLiteral("Identificador do CSC"), EdtCscId);
    linhaRotulada(form, this, QStringLiteral("CSC"), EdtCsc);
    form->addRow(ChkAtivo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnSalvar);
    botoes->addWidget(BtnFechar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(form);
    PnRespTec = new TPainelRespTec(this);
    raiz->addWidget(PnRespTec);
    raiz->addWidget(LblCertificado);
    raiz->addLayout(botoes);

    EnterAsTab::install(this);
    connect(BtnSalvar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Salvar(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    Carregar();
}

void TFrmConfiguracaoFiscal::Carregar() {
    const QString cert = situacaoCertificado();
    LblCertificado->setText(cert.isEmpty()
                                ? QStringLiteral("Certificado digital não configurado nesta estação "
                                                 "([Fiscal] Certificado).")
                                : cert);
    PnRespTec->Carregar();
    ResultSet f;
    if (!TNFCeController().ConsultaFiscal(f) || f.isEmpty()) {
        EdtCsc->setPlaceholderText(QString());
        return;
    }
    CmbUF->setCurrentText(f.field(QStringLiteral("UF")).asString());
    EdtMunicipio->setText(f.field(QStringLiteral("CodMunicipio")).asString());
    EdtCidade->setText(f.field(QStringLiteral("Cidade")).asString());
    EdtBairro->setText(f.field(QStringLiteral("Bairro")).asString());
    EdtCep->setText(f.field(QStringLiteral("Cep")).asString());
    EdtIE->setText(f.field(QStringLiteral("IE")).asString());
    CmbCRT->setCurrentIndex(CmbCRT->findData(f.field(QStringLiteral("CRT")).asInteger()));
    CmbAmbiente->setCurrentIndex(CmbAmbiente->findData(f.field(QStringLiteral("Ambiente")).asInteger()));
    EdtCscId->setText(f.field(QStringLiteral("CscId")).asString());
    EdtCsc->clear();
    EdtCsc->setPlaceholderText(f.field(QStringLiteral("CscDefinido")).asInteger()
                                   ? QStringLiteral("(gravado; deixe em branco para manter)")
                                   : QString());
    ChkAtivo->setChecked(f.field(QStringLiteral("Ativo")).asInteger() == 1);
}

bool TFrmConfiguracaoFiscal::Salvar() {
    TNFCeModel::DadosFiscais d;
    d.uf = CmbUF->currentText();
    d.municipio = EdtMunicipio->text();
    d.cidade = EdtCidade->text().trimmed().toUpper();
    d.bairro = EdtBairro->text().trimmed().toUpper();
    d.cep = EdtCep->text();
    d.ie = EdtIE->text();
    d.crt = CmbCRT->currentData().toInt();
    d.ambiente = CmbAmbiente->currentData().toInt();
    d.cscId = EdtCscId->text().toInt();
    d.csc = EdtCsc->text();
    d.ativo = ChkAtivo->isChecked();
    try {
        TNFCeController().GravarFiscal(d);
    } catch (const DbError& e) {
        // The server's reason (never the CSC itself).
        dialogs().message(this, e.sqlState() == QLatin1String("45000")
                                    ? e.message()
                                    : QStringLiteral("Não foi possível gravar os dados fiscais."),
                          tilvar(), Dialogs::Icon::Warning);
        return false;
    }
    if (!PnRespTec->Salvar(this))
        return false;
    dialogs().message(this,
                      QStringLiteral("Dados fiscais gravados. As estações passam a seguir a nova "
                                     "configuração ao serem abertas de novo."),
                      tilvar(), Dialogs::Icon::Information);
    Carregar();
    return true;
}
