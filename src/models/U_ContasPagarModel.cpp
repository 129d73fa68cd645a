#include "models/U_ContasPagarModel.h"

#include "models/ModelCall.h"

namespace {
Call chamada(const QString& texto, const TContasPagarModel& m) {
    Call q(DM->Conn, texto);
    q.setInt(QStringLiteral("CodEmpresa"), m.CodEmpresa);
    q.setString(QStringLiteral("CnpjEmp"), m.CnpjEmp);
    return q;
}

void parametros(Call& q, const TContasPagarModel& m) {
    q.setString(QStringLiteral("Descricao"), m.Descricao);
    q.setDateTime(QStringLiteral("Vencimento"), m.Vencimento);
    q.setCurrency(QStringLiteral("ValorPago"), m.ValorPago);
    q.setCurrency(QStringLiteral("ValoraPagar"), m.ValoraPagar);
    q.setInt(QStringLiteral("CodiFor"), m.CodiFor);
    q.setString(QStringLiteral("Banco"), m.Banco);
    q.setInt(QStringLiteral("CodFunc"), m.CodFunc);
    q.setDateTime(QStringLiteral("Emissao"), m.Emissao);
    q.setString(QStringLiteral("Parcela"), m.Parcela);
    q.setString(QStringLiteral("Fatura"), m.Fatura);
    q.setDateTime(QStringLiteral("DataPagamento"), m.DataPagamento);
    q.setString(QStringLiteral("Numcheque"), m.Numcheque);
    q.setInt(QStringLiteral("Prazo"), m.Prazo);
}
} // namespace

bool TContasPagarModel::Inserir() {
    return semErro([&] {
        Call q = chamada(QStringLiteral("Call SP_InserirContasPagar( :Descricao,:Vencimento, "
                                        ":ValorPago,:ValoraPagar,:CodEmpresa,:CnpjEmp,:CodiFor,"
                                        ":Banco,:CodFunc, :Emissao,:Parcela,:Fatura,:DataPagamento,"
                                        ":Numcheque,:Prazo) "),
                         *this);
        parametros(q, *this);
        q.exec();
    });
}

bool TContasPagarModel::Alterar() {
    return semErro([&] {
        Call q = chamada(QStringLiteral("Call SP_AlterarContasPagar( :Descricao,:Vencimento, "
                                        ":ValorPago,:ValoraPagar,:CodiFor,:Banco,:CodFunc, "
                                        ":Emissao,:Parcela,:Fatura,:DataPagamento,:Numcheque, "
                                        ":Prazo,:Codigo,:CodEmpresa,:CnpjEmp) "),
                         *this);
        parametros(q, *this);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.exec();
    });
}

bool TContasPagarModel::Excluir() {
    return semErro([&] {
        Call q = chamada(
            QStringLiteral("Call SP_DeletarContasPagar(:Codigo,:CodEmpresa,:CnpjEmp) "), *this);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.exec();
    });
}

bool TContasPagarModel::Consultar() {
    return semErro([&] {
        chamada(QStringLiteral("Call SP_ConsultaContasPagar( :CodEmpresa,:CnpjEmp) "), *this)
            .openInto(DM->CdsContasPagar);
    });
}
