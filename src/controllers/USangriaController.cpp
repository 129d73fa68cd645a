#include "controllers/USangriaController.h"

#include "controllers/Tenant.h"

bool TSangriaController::inserir()
{
    stampTenant(*m_model);
    return m_model->Inserir();
}
