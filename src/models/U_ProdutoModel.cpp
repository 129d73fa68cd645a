#include "models/U_ProdutoModel.h"

#include "data/Call.h"
#include "data/DataModule.h"
#include "models/ModelCall.h"

#include <exception>

namespace {
template <typename F> bool silently(F&& f) {
    try {
        return f();
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

bool TProdutoModel::ConsultarEmbPdv() {
    return silently([&] {
        Call q(DM->Conn, QStringLiteral("Call SP_ConsultarEmbPdv (:CodEmpresa,:CodCnpj)"));
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.openInto(DM->CdsConsultaEmbPdv);
        ResultSet& r = DM->CdsConsultaEmbPdv;
        if (!r.hasColumn(QStringLiteral("Fator")))
            return false;
        Fator = r.isEmpty() ? 0 : r.fieldAt(0, r.columnIndex(QStringLiteral("Fator"))).asInteger();
        return true;
    });
}

// Reports.

bool TProdutoModel::EstoqueAtual() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_EstoqueAtual (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                      CodCnpj)
            .openInto(DM->CdsContagemEstoque);
    });
}

bool TProdutoModel::RelCurvaABC() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call Sp_RelCurvaABC (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)"),
            CodEmpresa, CodCnpj);
        q.setDateTime(QStringLiteral("Dtaini"), Dataini);
        q.setDateTime(QStringLiteral("Dtafim"), Datafim);
        q.openInto(DM->CdsRelCurvaABC);
    });
}
