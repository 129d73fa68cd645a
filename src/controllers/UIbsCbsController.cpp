#include "controllers/UIbsCbsController.h"

#include "data/DataModule.h"
#include "fiscal/IbsCbs.h"
#include "models/ModelCall.h"

namespace {

Call chamada(const QString& texto) {
    return chamadaTenant(texto, DM->codEmpresa(), DM->cnpj());
}

} // namespace

bool TIbsCbsController::Aliquotas(ResultSet& rs) {
    return semErro([&] {
        chamada(QStringLiteral("Call SP_ConsultaAliquotasIbsCbs (:CodEmpresa,:CodCnpj)")).openInto(rs);
    });
}

QString TIbsCbsController::GravarAliquotas(int ano, Currency cbs, Currency ibsUf, Currency ibsMun) {
    QString motivo;
    const bool ok = semErroMotivo(motivo, [&] {
        Call q = chamada(QStringLiteral("Call SP_GravarAliquotasIbsCbs (:Ano,:CBS,:IBSUF,:IBSMun,"
                                        ":CodEmpresa,:CodCnpj)"));
        q.setInt(QStringLiteral("Ano"), ano);
        q.setCurrency(QStringLiteral("CBS"), cbs);
        q.setCurrency(QStringLiteral("IBSUF"), ibsUf);
        q.setCurrency(QStringLiteral("IBSMun"), ibsMun);
        q.exec();
    });
    if (ok)
        return {};
    return motivo.isEmpty() ? QStringLiteral("Não foi possível gravar as alíquotas.") : motivo;
}

QString TIbsCbsController::Aviso() {
    ResultSet rs;
    if (!Aliquotas(rs) || rs.isEmpty())
        return {};
    QList<int> anos;
    QDate hoje;
    bool exigidoProximo = false;
    for (bool ok = rs.first(); ok; ok = rs.next()) {
        hoje = rs.field(QStringLiteral("Hoje")).asDateTime().toQDateTime().date();
        exigidoProximo = rs.field(QStringLiteral("ExigidoProximo")).asInteger() != 0;
        if (!rs.field(QStringLiteral("Ano")).isNull())
            anos << rs.field(QStringLiteral("Ano")).asInteger();
    }
    return nfce::avisoAliquotasIbsCbs(hoje, anos, exigidoProximo);
}

QString TIbsCbsController::ConferirProduto(const QString& cst, const QString& classTrib) {
    QString motivo;
    const bool ok = semErroMotivo(motivo, [&] {
        Call q = chamada(QStringLiteral("Call SP_ConferirIbsCbs (:Cst,:CClassTrib,:CodEmpresa,:CodCnpj)"));
        q.setString(QStringLiteral("Cst"), cst);
        q.setString(QStringLiteral("CClassTrib"), classTrib);
        q.exec();
    });
    if (ok)
        return {};
    return motivo.isEmpty() ? QStringLiteral("Não foi possível conferir o IBS/CBS do produto.") : motivo;
}

QString TIbsCbsController::GravarProduto(int produto, const QString& cst, const QString& classTrib) {
    QString motivo;
    const bool ok = semErroMotivo(motivo, [&] {
        Call q = chamada(QStringLiteral("Call SP_GravarIbsCbsProduto (:Produto,:Cst,:CClassTrib,"
                                        ":CodEmpresa,:CodCnpj)"));
        q.setInt(QStringLiteral("Produto"), produto);
        q.setString(QStringLiteral("Cst"), cst);
        q.setString(QStringLiteral("CClassTrib"), classTrib);
        q.exec();
    });
    if (ok)
        return {};
    return motivo.isEmpty() ? QStringLiteral("Não foi possível gravar o IBS/CBS do produto.") : motivo;
}

bool TIbsCbsController::ConsultaProduto(int produto, QString* cst, QString* classTrib) {
    ResultSet rs;
    const bool ok = semErro([&] {
        Call q = chamada(QStringLiteral("Call SP_ConsultaIbsCbsProduto (:Produto,:CodEmpresa,:CodCnpj)"));
        q.setInt(QStringLiteral("Produto"), produto);
        q.openInto(rs);
    });
    if (!ok || rs.isEmpty())
        return false;
    *cst = textoDoCampo(rs, "CstIbsCbs");
    *classTrib = textoDoCampo(rs, "CClassTrib");
    return true;
}
