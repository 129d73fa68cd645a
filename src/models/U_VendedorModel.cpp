#include "models/U_VendedorModel.h"

#include "data/Call.h"
#include "data/DataModule.h"

#include <exception>

bool TVendedorModel::Consulta() {
    try {
        Call q(DM->Conn, QStringLiteral("Call SP_ConsultaVendedor (:CodEmpresa,:CodCnpj) "));
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.openInto(DM->CdsVendedor);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
