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

// ---- Stock: movements and the count ----

bool TProdutoModel::Kardex() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call Sp_MovimentoKardex (:CodPro,:Quantidade,:NF,:Tipo,"
                                         ":Motivo,:Usuario,:CodEmpresa,:CodCnpj,:Emb)"),
                          CodEmpresa, CodCnpj);
        q.setString(QStringLiteral("CodPro"), CodigoBarras);
        q.setInt(QStringLiteral("Quantidade"), Quantidade);
        q.setInt(QStringLiteral("NF"), NF);
        q.setString(QStringLiteral("Tipo"), TipoMovimento);
        q.setString(QStringLiteral("Motivo"), Motivo);
        q.setString(QStringLiteral("Usuario"), Usuario);
        q.setInt(QStringLiteral("Emb"), CodEmbalagem);
        q.exec();
    });
}

bool TProdutoModel::EstoqueAtual() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_EstoqueAtual (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                      CodCnpj)
            .openInto(DM->CdsContagemEstoque);
    });
}

bool TProdutoModel::PesquisaProdutoContagem() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_PesquisaProdutoContagem (:CodBarras,:CodEmpresa,:CodCnpj)"),
            CodEmpresa, CodCnpj);
        q.setString(QStringLiteral("CodBarras"), CodigoBarras);
        ResultSet r;
        r.load(q.open());
        if (r.isEmpty())
            return false;
        const int codigo = r.field(QStringLiteral("Codigo")).asInteger();
        const int quantidade = r.field(QStringLiteral("Quantidade")).asInteger();
        RetornoContagem = codigo;
        QuantContagem = quantidade;
        return true;
    });
}

bool TProdutoModel::ContagemEstoque() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_InserirContagem (:Contagem,:Diferenca,:CodBarras,"
                                         ":CodEmpresa,:CodCnpj,:CodEmb)"),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Contagem"), Contagem);
        q.setInt(QStringLiteral("Diferenca"), Diferenca);
        q.setString(QStringLiteral("CodBarras"), CodigoBarras);
        q.setInt(QStringLiteral("CodEmb"), CodEmbalagem);
        q.exec();
    });
}

bool TProdutoModel::LimparContagem() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call Sp_LimparContagem (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                      CodCnpj)
            .exec();
    });
}
