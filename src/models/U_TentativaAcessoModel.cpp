#include "models/U_TentativaAcessoModel.h"

#include "models/ModelCall.h"
#include "models/ModelEscrita.h"

bool TTentativaAcessoModel::Consultar() {
    return guardandoMotivo(Erro, [&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_ConsultaTentativasAcesso (:Dias,:CodEmpresa,:CodCnpj)"),
            CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Dias"), Dias);
        q.openInto(DM->CdsTentativasAcesso);
    });
}

bool TTentativaAcessoModel::Desbloquear() {
    return guardandoMotivo(Erro, [&] {
        Call q = chamadaTenant(
            QStringLiteral("call SP_DesbloquearAcesso(:Nome,:CodEmpresa,:CodCnpj)"), CodEmpresa,
            CodCnpj);
        q.setString(QStringLiteral("Nome"), Nome);
        q.exec();
    });
}

bool TTentativaAcessoModel::ConsultarBloqueios() {
    Bloqueios = 0;
    return guardandoMotivo(Erro, [&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_ConsultaBloqueiosAcesso (:CodEmpresa,:CodCnpj)"),
                          CodEmpresa, CodCnpj);
        ResultSet r;
        q.openInto(r);
        if (!r.isEmpty())
            Bloqueios = r.field(QStringLiteral("Bloqueios")).asInteger();
    });
}
