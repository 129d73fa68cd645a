#include "models/U_SangriaModel.h"

#include "models/ModelCall.h"

bool TSangriaModel::Inserir() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call Sp_InserirSangria "
                           "(:Data,:Valor,:Motivo,:Operador,:Caixa,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setDateTime(QStringLiteral("Data"), DataHora);
        q.setDouble(QStringLiteral("Valor"), Valor);
        q.setString(QStringLiteral("Motivo"), Motivo);
        q.setInt(QStringLiteral("Operador"), Operador);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.exec();
    });
}
