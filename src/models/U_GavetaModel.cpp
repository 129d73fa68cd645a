#include "models/U_GavetaModel.h"

#include "models/ModelCall.h"

bool TGavetaModel::AbrirGaveta() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_AbrirGaveta (:Caixa,:Motivo,:CodEmpresa,:CodCnpj)"), CodEmpresa,
            CodCnpj);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.setString(QStringLiteral("Motivo"), Motivo);
        q.exec();
    });
}
