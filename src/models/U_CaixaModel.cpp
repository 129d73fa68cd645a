#include "models/U_CaixaModel.h"

#include "models/ModelCall.h"
#include "models/ModelEscrita.h"

bool TCaixaModel::Inserir() {
    return guardandoMotivo(Erro, [&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_InserirCaixa (:Nome,:Local,:CodEmpresa,:CodCnpj) "), CodEmpresa,
            CodCnpj);
        q.setString(QStringLiteral("Nome"), NomeCaixa);
        q.setString(QStringLiteral("Local"), Localizacao);
        q.exec();
    });
}

bool TCaixaModel::Alterar() {
    return guardandoMotivo(Erro, [&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_AlterarCaixa(:Nome,:Local,:Codigo,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setString(QStringLiteral("Nome"), NomeCaixa);
        q.setString(QStringLiteral("Local"), Localizacao);
        q.setInt(QStringLiteral("Codigo"), CaixaId);
        q.exec();
    });
}

bool TCaixaModel::Excluir() {
    return guardandoMotivo(Erro, [&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_DeletarCaixa(:Codigo,:CodEmpresa,:CodCnpj) "),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), CaixaId);
        q.exec();
    });
}

bool TCaixaModel::Consultar() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call Sp_ConsultarCaixa(:CodEmpresa,:CodCnpj,:Fechamento)"), CodEmpresa,
            CodCnpj);
        q.setBool(QStringLiteral("Fechamento"), Fechamento);
        q.openInto(DM->CdsCaixa);
        return true;
    });
}

bool TCaixaModel::ConsultarCaixa() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_ConsultaCaixaCompleto (:CodEmpresa,:CodCnpj)"),
                          CodEmpresa, CodCnpj);
        q.openInto(DM->CdsCaixa);
        return true;
    });
}

bool TCaixaModel::AbrirCaixa() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral(
                "Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), CaixaId);
        q.setInt(QStringLiteral("CodFunc"), CodFunc);
        q.setDouble(QStringLiteral("ValorInicial"), ValorInicial);
        q.exec();
        return true;
    });
}

bool TCaixaModel::FecharCaixa() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_FechamentoCaixa (:ValorFinal,:Dinheiro,:Debito,:Credito,"
                           ":Pix,:Outros,:Saida,:Troco,:Sangria,:Caixa,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setDouble(QStringLiteral("ValorFinal"), ValorFinal);
        q.setDouble(QStringLiteral("Dinheiro"), Dinheiro);
        q.setDouble(QStringLiteral("Debito"), Debito);
        q.setDouble(QStringLiteral("Credito"), Credito);
        q.setDouble(QStringLiteral("Pix"), Pix);
        q.setDouble(QStringLiteral("Outros"), Outros);
        q.setDouble(QStringLiteral("Saida"), Saida);
        q.setDouble(QStringLiteral("troco"), Troco);
        q.setDouble(QStringLiteral("Sangria"), Sangria);
        q.setDouble(QStringLiteral("Caixa"), static_cast<double>(CaixaId));
        q.exec();
        return true;
    });
}

bool TCaixaModel::EstatusCaixa() {
    return semErro([&] {
        Call q = chamadaTenant(QStringLiteral("Call SP_EstatusCaixa (:CodEmpresa,:CodCnpj)"),
                               CodEmpresa, CodCnpj);
        q.openInto(DM->CdsEstatusCaixa);
        return true;
    });
}

bool TCaixaModel::RelFechamento() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral(
                "Call SP_RelatorioFechamento (:dtaini,:dtafim,:CodEmpresa,:CodCnpj,:Caixa) "),
            CodEmpresa, CodCnpj);
        q.setDateTime(QStringLiteral("dtaini"), Dtaini);
        q.setDateTime(QStringLiteral("dtafim"), Dtafim);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.openInto(DM->CdsMovimentoCaixa);
        return DM->CdsMovimentoCaixa.rowCount() > 0;
    });
}

bool TCaixaModel::ResumoFinanceiro() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_ResumoFinanceiro(:IdCaixa,:CodEmpresa,:CodCnpj)"),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("IdCaixa"), CaixaId);
        ResultSet r;
        r.load(q.open());
        auto f = [&](const char* c) { return r.field(QLatin1String(c)).asFloat(); };
        Debito = f("TotalDebito");
        Credito = f("TotalCredito");
        Dinheiro = f("TotalDinheiro");
        Pix = f("TotalPix");
        Outros = f("TotalOutros");
        Troco = f("TotalTroco");
        Sangria = f("Sangria");
        return true;
    });
}

bool TCaixaModel::ConsultaValorInicial() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call Sp_ValorInicial(:IdCaixa,:CodEmpresa,:CodCnpj)"),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("IdCaixa"), CaixaId);
        ResultSet r;
        r.load(q.open());
        ValorInicial = r.field(QStringLiteral("ValorInicial")).asFloat(); // no row reads as 0
        return true;
    });
}

bool TCaixaModel::ConsultaMovimento(bool* closedWithThese) {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_ConsultaMovimentoCaixa (:IdCaixa,:CodEmpresa,:CodCnpj)"),
            CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("IdCaixa"), CaixaId);
        ResultSet m;
        m.load(q.open());
        auto igual = [&](const char* coluna, double valor) {
            return m.field(QLatin1String(coluna)).asFloat() == valor;
        };
        *closedWithThese = !m.isEmpty() && !m.field(QStringLiteral("DataFechamento")).isNull()
                           && igual("ValorFinal", ValorFinal) && igual("Dinheiro", Dinheiro)
                           && igual("Debito", Debito) && igual("Credito", Credito)
                           && igual("Pix", Pix) && igual("Outros", Outros) && igual("Saida", Saida)
                           && igual("Troco", Troco) && igual("Sangria", Sangria);
        return true;
    });
}
