#include "registries/UPainelRespTec.h"

#include "controllers/URespTecController.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "platform/Dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

QLineEdit* campoRespTec(QWidget* pai, const char* nome, int maximo, const char* padrao = nullptr) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    if (padrao)
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString::fromLatin1(padrao)), e));
    return e;
}

} // namespace

TPainelRespTec::TPainelRespTec(QWidget* parent)
    : QGroupBox(QStringLiteral("Responsável Técnico"), parent) {
    setObjectName(QStringLiteral("PnRespTec"));
    EdtRespCnpj = campoRespTec(this, "EdtRespCnpj", 18, "[0-9./-]{0,18}");
    EdtRespContato = campoRespTec(this, "EdtRespContato", 60);
    EdtRespEmail = campoRespTec(this, "EdtRespEmail", 60);
    EdtRespFone = campoRespTec(this, "EdtRespFone", 14, "[0-9]{0,14}");
    EdtCsrtId = campoRespTec(this, "EdtCsrtId", 2, "[0-9]{0,2}");
    EdtCsrt = campoRespTec(this, "EdtCsrt", 36, "[0-9A-Za-z]{0,36}");
    EdtCsrt->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(this);
    const auto linha = [&](const QString& rotulo, QWidget* w) {
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    linha(QStringLiteral("CNPJ do Responsável"), EdtRespCnpj);
    linha(QStringLiteral("Contato"), EdtRespContato);
    linha(QStringLiteral("E-mail"), EdtRespEmail);
    linha(QStringLiteral("Telefone"), EdtRespFone);
    linha(QStringLiteral("Identificador do CSRT"), EdtCsrtId);
    linha(QStringLiteral("CSRT"), EdtCsrt);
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
