#include "controllers/UProdutoController.h"

#include "controllers/Tenant.h"

bool TProdutoController::ConsultarEmbPdv() {
    stampTenant(*m_model);
    return m_model->ConsultarEmbPdv();
}
