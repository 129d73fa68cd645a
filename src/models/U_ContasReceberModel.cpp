#include "models/U_ContasReceberModel.h"

#include "models/ModelCall.h"

namespace {
Call chamada(const QString& texto, const TContasReceberModel& m) {
    Call q(DM->Conn, texto);
    q.setInt(QStringLiteral("CodEmpresa"), m.CodEmpresa);
    q.setString(QStringLiteral("CnpjEmp"), m.CnpjEmp);
    return q;
}

void parametros(Call& q, const TContasReceberModel& m) {
    q.setString(QStringLiteral("Descricao"), m.Descricao);
    q.setDateTime(QStringLiteral("Vencimento"), m.Vencimento);
    q.setString(QStringLiteral("TipoPagamento"), m.TipoPagamento);
    q.setDateTime(QStringLiteral("DataTransacao"), m.DataTransacao);
    q.setCurrency(QStringLiteral("ValorRecebido"), m.ValorRecebido);
    q.setCurrency(QStringLiteral("Valorareceber"), m.Valorareceber);
    q.setString(QStringLiteral("Banco"), m.Banco);
    q.setDateTime(QStringLiteral("Emissao"), m.Emissao);
    q.setString(QStringLiteral("Fatura"), m.Fatura);
    q.setString(QStringLiteral("NF"), m.NF);
    q.setInt(QStringLiteral("CodCli"), m.CodCli);
    q.setString(QStringLiteral("Numcheque"), m.Numcheque);
    q.setDateTime(QStringLiteral("DataRecebimento"), m.DataRecebimento);
}
} // namespace

bool TContasReceberModel::Inserir() {
    return semErro([&] {
        Call q = chamada(QStringLiteral("Call SP_InserirContasReceber (:Descricao,:Vencimento, "
                                        ":TipoPagamento,:DataTransacao,:ValorRecebido,"
                                        ":Valorareceber,:Banco, :Emissao,:Fatura,:NF,:CodCli, "
                                        ":Numcheque,:DataRecebimento,:CodEmpresa,:CnpjEmp) "),
                         *this);
        parametros(q, *this);
        q.exec();
    });
}

bool TContasReceberModel::Alterar() {
    return semErro([&] {
        Call q =
            chamada(QStringLiteral("Call SP_AlterarContasReceber (:Descricao,:Vencimento, "
                                   ":TipoPagamento,:DataTransacao,:ValorRecebido,"
                                   ":Valorareceber,:Banco, :Emissao,:Fatura,:NF,:CodCli, "
                                   ":Numcheque,:DataRecebimento,:Codigo,:CodEmpresa,:CnpjEmp) "),
                    *this);
        parametros(q, *this);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.exec();
    });
}

bool TContasReceberModel::Excluir() {
    return semErro([&] {
        Call q = chamada(
            QStringLiteral("Call SP_DeletarContasReceber (:Codigo,:CodEmpresa,:CnpjEmp) "), *this);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.exec();
    });
}

bool TContasReceberModel::Consultar() {
    return semErro([&] {
        chamada(QStringLiteral("Call SP_ConsultaContasReceber (:CodEmpresa,:CnpjEmp) "), *this)
            .openInto(DM->CdsContasReceber);
    });
}
