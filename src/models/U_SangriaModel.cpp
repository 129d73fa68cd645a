#include "models/U_SangriaModel.h"

#include "data/Call.h"
#include "data/DataModule.h"

#include <exception>

bool TSangriaModel::Inserir()
{
    try {
        Call q(DM->Conn, QStringLiteral(
            "Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,:CodEmpresa,:CodCnpj) "));
        q.setDateTime(QStringLiteral("Data"), DataHora);
        q.setDouble(QStringLiteral("Valor"), Valor);
        q.setString(QStringLiteral("Motivo"), Motivo);
        q.setInt(QStringLiteral("Operador"), Operador);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.exec();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
