#include "models/U_EmpresaModel.h"

#include "data/Call.h"
#include "data/DataModule.h"

bool TEmpresaModel::Consultar()
{
    Call q(DM->Conn, QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "));
    q.setInt(QStringLiteral("CodigoEmpresa"), CodigoEmpresa);
    q.setString(QStringLiteral("Cnpj"), CNPJ);
    q.setString(QStringLiteral("Estatus"), QStringLiteral("ATIVO"));
    q.openInto(DM->CdsEmpresa);
    return DM->CdsEmpresa.rowCount() > 0;
}
