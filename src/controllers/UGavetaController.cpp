#include "controllers/UGavetaController.h"

#include "controllers/Tenant.h"

bool TGavetaController::AbrirGaveta() {
    stampTenant(*m_model);
    return m_model->AbrirGaveta();
}
