#include "kit/CamposCadastro.h"
#include "registries/UPainelRespTec.h"

#include "controllers/URespTecController.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "platform/Dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TPainelRespTec::TPainelRespTec(QWidget* parent)
    : QGroupBox(QStringLiteral("Responsável Técnico"), parent) {
    setObjectName(QStringLiteral("PnRespTec"));
    EdtRespCnpj = campoComPadrao(this, "EdtRespCnpj", 18, "[0-9./-]{0,18}");
    EdtRespContato = campoComPadrao(this, "EdtRespContato", 60);
    EdtRespEmail = campoComPadrao(this, "EdtRespEmail", 60);
    EdtRespFone = campoComPadrao(this, "EdtRespFone", 14, "[0-9]{0,14}");
    EdtCsrtId = campoComPadrao(this, "EdtCsrtId", 2, "[0-9]{0,2}");
    EdtCsrt = campoComPadrao(this, "EdtCsrt", 36, "[0-9A-Za-z]{0,36}");
    EdtCsrt->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(this);
    linhaRotulada(form, this, QStringLiteral("CNPJ do Responsável"), EdtRespCnpj);
    linhaRotulada(form, this, QStringLiteral("Contato"), EdtRespContato);
    linhaRotulada(form, this, QStringLiteral("E-mail"), EdtRespEmail);
    linhaRotulada(form, this, QStringLiteral("Telefone"), EdtRespFone);
    linhaRotulada(form, this, QStringLiteral("Identificador do CSRT"), EdtCsrtId);
    linhaRotulada(form, this, QStringLiteral("CSRT"), EdtCsrt);
}

void TPainelRespTec::Carregar() {
    for (QLineEdit* e : {EdtRespCnpj, EdtRespContato, EdtRespEmail, EdtRespFone, EdtCsrtId, EdtCsrt})
        e->clear();
    EdtCsrt->setPlaceholderText(QString());
    ResultSet r;
    if (!TRespTecController().Consulta(r) || r.isEmpty())
        return;
    EdtRespCnpj->setText(r.field(QStringLiteral("Cnpj")).asString());
    EdtRespContato->setText(r.field(QStringLiteral("Contato")).asString());
    EdtRespEmail->setText(r.field(QStringLiteral("Email")).asString());
    EdtRespFone->setText(r.field(QStringLiteral("Fone")).asString());
    if (r.field(QStringLiteral("CsrtDefinido")).asInteger()) {
        EdtCsrtId->setText(r.field(QStringLiteral("CsrtId")).asString());
        EdtCsrt->setPlaceholderText(QStringLiteral("(gravado; deixe em branco para manter)"));
    }
}

bool TPainelRespTec::Salvar(QWidget* dono) {
    TRespTecModel::Dados d;
    d.cnpj = EdtRespCnpj->text().trimmed();
    d.contato = EdtRespContato->text().simplified();
    d.email = EdtRespEmail->text().trimmed();
    d.fone = EdtRespFone->text().trimmed();
    if (d.cnpj.isEmpty() && d.contato.isEmpty() && d.email.isEmpty() && d.fone.isEmpty() &&
        EdtCsrt->text().isEmpty())
        return true; // nothing typed: no responsible named here
    d.csrtId = EdtCsrtId->text().toInt();
    d.csrt = EdtCsrt->text();
    try {
        TRespTecController().Gravar(d);
    } catch (const DbError& e) {
        // The server's reason (never the CSRT itself).
        dialogs().message(dono, e.sqlState() == QLatin1String("45000")
                                    ? e.message()
                                    : QStringLiteral("Não foi possível gravar o responsável técnico."),
                          tilvar(), Dialogs::Icon::Warning);
        return false;
    }
    return true;
}
