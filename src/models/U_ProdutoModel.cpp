#include "models/U_ProdutoModel.h"

#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "models/ModelCall.h"
#include "models/ModelEscrita.h"
#include "platform/Dialogs.h"

#include <exception>
#include <utility>

bool TProdutoModel::ConsultarEmbPdv() {
    return semErro([&] {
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

namespace {
// Parameters that Inserir and Alterar share; `moedaFiscal` is how the fiscal amounts go
// (money on insert, floating values on change).
void parametrosProduto(Call& q, const TProdutoModel& m, bool moedaFiscal)
{
    q.setString(QStringLiteral("Descricao"), m.Descricao);
    q.setString(QStringLiteral("Situacao"), m.Situacao);
    q.setString(QStringLiteral("caminhoImagem"), m.caminhoImagem);
    q.setInt(QStringLiteral("Quantidade"), int(m.Quantidade));
    q.setString(QStringLiteral("CodigoBarras"), m.CodigoBarras);
    q.setDateTime(QStringLiteral("DataUltCompra"), m.DataUltCompra);
    q.setString(QStringLiteral("unidade"), m.unidade);
    q.setInt(QStringLiteral("CodFornec"), m.CodFornec);
    q.setInt(QStringLiteral("Prateleira"), m.Prateleira);
    q.setInt(QStringLiteral("Maximo"), m.Maximo);
    q.setInt(QStringLiteral("Minimo"), m.Minimo);
    q.setString(QStringLiteral("ncm"), m.ncm);
    q.setString(QStringLiteral("csosn"), m.csosn);
    q.setInt(QStringLiteral("cfop"), m.cfop);
    q.setString(QStringLiteral("CEST"), m.CEST);
    q.setDateTime(QStringLiteral("DataCadastro"), m.DataCadastro);
    q.setString(QStringLiteral("Categoria"), m.Categoria);
    q.setString(QStringLiteral("CST"), m.CST);
    q.setDateTime(QStringLiteral("DataAtualizacao"), m.DataAtualizacao, false);
    const std::pair<const char*, Currency> fiscais[] = {
        {"ipi", m.ipi},
        {"icm", m.icm},
        {"peso", m.peso},
        {"ICMSCST", m.ICMSCST},
        {"ICMSPICMS", m.ICMSPICMS},
        {"ICMSVICMS", m.ICMSVICMS},
        {"IPICST", m.IPICST},
        {"IPIVBC", m.IPIVBC},
        {"IPIVIPI", m.IPIVIPI},
        {"PISCST", m.PISCST},
        {"PISVBC", m.PISVBC},
        {"PISPPIS", m.PISPPIS},
        {"PISVPIS", m.PISVPIS},
        {"COFINSCST", m.COFINSCST},
        {"COFINSVBC", m.COFINSVBC},
        {"COFINSPCOFINS", m.COFINSPCOFINS},
        {"COFINSVCOFINS", m.COFINSVCOFINS},
        {"AliquotaIcms", m.AliquotaIcms},
        {"AliquotaIPI", m.AliquotaIPI},
        {"AliquotaPIS", m.AliquotaPIS},
        {"AliquotaCOFINS", m.AliquotaCOFINS},
    };
    for (const auto& [nome, valor] : fiscais) {
        if (moedaFiscal)
            q.setCurrency(QLatin1String(nome), valor);
        else
            q.setDouble(QLatin1String(nome), valor.toDouble());
    }
    const std::pair<const char*, Currency> custos[] = {
        {"Frete", m.Frete},           {"Seguro", m.Seguro},         {"OutraDesp", m.OutraDesp},
        {"RedBcIcms", m.RedBcIcms},   {"BcIcms", m.BcIcms},         {"ImpFederal", m.ImpFederal},
        {"DespExtra", m.DespExtra},   {"CustoFinal", m.CustoFinal},
    };
    for (const auto& [nome, valor] : custos)
        q.setCurrency(QLatin1String(nome), valor);
    q.setInt(QStringLiteral("CodEmpresa"), m.CodEmpresa);
    q.setString(QStringLiteral("CnpjEmp"), m.CodCnpj);
}

// A packaging write: Codigo carries the product (insert) or the packaging key (change).
void parametrosEmbalagem(Call& q, const TProdutoModel& m)
{
    q.setInt(QStringLiteral("Codigo"), m.CodEmbalagem);
    q.setString(QStringLiteral("Embalagem"), m.Embalagem);
    q.setInt(QStringLiteral("Fator"), m.Fator);
    q.setString(QStringLiteral("CodigoBarras"), m.CodigoBarras);
    q.setInt(QStringLiteral("CodEmpresa"), m.CodEmpresa);
    q.setString(QStringLiteral("CnpjEmp"), m.CodCnpj);
    q.setCurrency(QStringLiteral("Desconto"), m.Desconto);
}
} // namespace

bool TProdutoModel::Inserir()
{
    return semErro([&] {
        Call q(DM->Conn,
               QStringLiteral(
                   "Call SP_InserirProduto (:Descricao,:ValorCusto,:Margem,:Situacao, "
                   ":caminhoImagem,:Quantidade,:CodigoBarras, :DataUltCompra,:unidade,:CodFornec, "
                   ":Prateleira,:Maximo,:Minimo,:ipi, :icm,:ncm,:peso,:csosn,:cfop,:ICMSCST,"
                   ":ICMSPICMS, :ICMSVICMS,:IPICST,:IPIVBC,:IPIVIPI,:PISCST,:PISVBC, :PISPPIS,"
                   ":PISVPIS,:COFINSCST, :COFINSVBC,:COFINSPCOFINS,:COFINSVCOFINS,:CEST,"
                   ":DataCadastro, :Categoria,:CST,:AliquotaIcms,:AliquotaIPI,:AliquotaPIS, "
                   ":AliquotaCOFINS, :DataAtualizacao,:Frete,:Seguro,:OutraDesp,:RedBcIcms,"
                   ":BcIcms,:ImpFederal,:DespExtra,:CustoFinal,:CodEmpresa,:CnpjEmp) "));
        parametrosProduto(q, *this, true);
        q.setCurrency(QStringLiteral("ValorCusto"), Currency::fromDouble(Custo));
        q.setCurrency(QStringLiteral("Margem"), Currency::fromDouble(Margem));
        q.exec();
    });
}

bool TProdutoModel::Alterar()
{
    return semErro([&] {
        Call q(DM->Conn,
               QStringLiteral(
                   "Call SP_AlterarProduto (:Descricao,:CodigoBarras,:Quantidade,:DataUltCompra,"
                   ":unidade,:ValorCusto,:Margem,:CodFornec,:Prateleira,:Maximo,:Minimo,:ipi, "
                   ":icm,:ncm,:peso,:csosn,:cfop,:ICMSCST,:ICMSPICMS,:ICMSVICMS,:IPICST,:IPIVBC,"
                   ":IPIVIPI,:PISCST,:PISVBC,:PISPPIS,:PISVPIS,:COFINSCST, :COFINSVBC,"
                   ":COFINSPCOFINS,:COFINSVCOFINS,:CEST,:Situacao,:caminhoImagem,:DataCadastro,"
                   ":Categoria,:CST,:AliquotaIcms,:AliquotaIPI,:AliquotaPIS,:AliquotaCOFINS, "
                   ":DataAtualizacao,:Codigo,:Frete,:Seguro,:OutraDesp,:RedBcIcms,:BcIcms,"
                   ":ImpFederal,:DespExtra,:CustoFinal,:CodEmpresa,:CnpjEmp) "));
        parametrosProduto(q, *this, false);
        q.setDouble(QStringLiteral("ValorCusto"), Custo);
        q.setDouble(QStringLiteral("Margem"), Margem);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.exec();
    });
}

bool TProdutoModel::Consultar()
{
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_ConsultarProduto (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                      CodCnpj)
            .openInto(DM->CdsProduto);
    });
}

bool TProdutoModel::ConsultarEmbalagem()
{
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_ConsultarProdutoEmbalagem (:Codigo,:CodEmpresa,:CodCnpj)"),
            CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.openInto(DM->CdsEmbalagem);
    });
}

bool TProdutoModel::InserirEmbalagem()
{
    // This write says why it failed: the server's text, or the error's own.
    try {
        Call q(DM->Conn, QStringLiteral("Call SP_InserirProdutoEmbalagem (:Codigo,:Embalagem,:Fator,"
                                        ":CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) "));
        parametrosEmbalagem(q, *this);
        q.exec();
        return true;
    } catch (const DbError& e) {
        dialogs().message(nullptr, QStringLiteral("Erro da Stored Procedure: ") + e.message(),
                          applicationTitle(), Dialogs::Icon::None);
    } catch (const std::exception& e) {
        dialogs().message(nullptr, QStringLiteral("Erro genérico: ") + QString::fromUtf8(e.what()),
                          applicationTitle(), Dialogs::Icon::None);
    }
    return false;
}

bool TProdutoModel::AlterarEmbalagem()
{
    return guardandoMotivo(ErroEscrita, [&] {
        Call q(DM->Conn, QStringLiteral("Call SP_AlterarProdutoEmbalagem (:Codigo,:Embalagem,:Fator,"
                                        ":CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) "));
        parametrosEmbalagem(q, *this);
        q.exec();
    });
}

bool TProdutoModel::DeletarEmbalagem()
{
    return semErro([&] {
        Call q(DM->Conn,
               QStringLiteral("Call SP_DeletarProdutoEmbalagem (:Codigo,:CodEmpresa,:CnpjEmp) "));
        q.setInt(QStringLiteral("Codigo"), CodEmbalagem);
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CnpjEmp"), CodCnpj);
        q.exec();
    });
}

// ---- Stock: movements and the count ----

bool TProdutoModel::Kardex() {
    return guardandoMotivo(ErroEscrita, [&] { comChave(Chave, CodEmpresa, CodCnpj, [&](int sessao) {
        Call q =
            chamadaTenant(QStringLiteral("Call Sp_MovimentoKardex (:CodPro,:Quantidade,:NF,:Tipo,"
                                         ":Motivo,:Usuario,:CodEmpresa,:CodCnpj,:Emb)"),
                          CodEmpresa, CodCnpj);
        q.soNaSessao(sessao);
        q.setString(QStringLiteral("CodPro"), CodigoBarras);
        q.setDouble(QStringLiteral("Quantidade"), Quantidade);
        q.setInt(QStringLiteral("NF"), NF);
        q.setString(QStringLiteral("Tipo"), TipoMovimento);
        q.setString(QStringLiteral("Motivo"), Motivo);
        q.setString(QStringLiteral("Usuario"), Usuario);
        q.setInt(QStringLiteral("Emb"), CodEmbalagem);
        q.exec();
    }); });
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
        q.setDouble(QStringLiteral("Diferenca"), Diferenca);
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

// ---- Reports ----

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

void TProdutoModel::AlterarCodigoBalanca()
{
    Call q = chamadaTenant(
        QStringLiteral("Call SP_AlterarCodigoBalanca (:Codigo,:CodigoBalanca,:CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Codigo"), Codigo);
    q.setDouble(QStringLiteral("CodigoBalanca"), double(CodigoBalanca));
    q.exec();
}

bool TProdutoModel::ConsultarEtiquetas()
{
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_ConsultaEtiquetaBalanca (:CodEmpresa,:CodCnpj)"),
                      CodEmpresa, CodCnpj)
            .openInto(DM->CdsEtiquetaBalanca);
    });
}

void TProdutoModel::AlterarEtiqueta(const QString& prefixo, int digitos, const QString& valor)
{
    Call q = chamadaTenant(QStringLiteral("Call SP_AlterarEtiquetaBalanca (:Prefixo,:DigitosCodigo,"
                                          ":Valor,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setString(QStringLiteral("Prefixo"), prefixo);
    q.setInt(QStringLiteral("DigitosCodigo"), digitos);
    q.setString(QStringLiteral("Valor"), valor);
    q.exec();
}
