#include "controllers/UVendedorController.h"

#include "controllers/Tenant.h"

bool TVendedorController::Consulta() {
    stampTenant(*m_model);
    return m_model->Consulta();
}
