#include "models/U_PixModel.h"

#include "models/ModelCall.h"

bool TPixModel::Consultar() {
    return semErro([&] {
        ResultSet rs;
        rs.load(chamadaTenant(QStringLiteral("Call SP_ConsultaPix (:CodEmpresa,:CodCnpj)"),
                              CodEmpresa, CodCnpj)
                    .open());
        const auto campo = [&](const char* nome) {
            return rs.isEmpty() ? QString() : rs.field(QLatin1String(nome)).asString();
        };
        TipoChave = campo("TipoChave");
        Chave = campo("Chave");
        Nome = campo("Nome");
        Cidade = campo("Cidade");
    });
}

void TPixModel::Alterar() {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_AlterarPix (:TipoChave,:Chave,:Nome,:Cidade,:CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setString(QStringLiteral("TipoChave"), TipoChave);
    q.setString(QStringLiteral("Chave"), Chave);
    q.setString(QStringLiteral("Nome"), Nome);
    q.setString(QStringLiteral("Cidade"), Cidade);
    q.exec();
}
