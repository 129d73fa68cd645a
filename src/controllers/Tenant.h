#pragma once

#include "data/DataModule.h"

// Copies the session company's tenant keys (DM->CdsEmpresa) into a model just before a call.
template <typename Model>
void stampTenant(Model& m)
{
    m.CodEmpresa = DM->codEmpresa();
    m.CodCnpj = DM->cnpj();
}
