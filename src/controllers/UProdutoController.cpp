#include "controllers/UProdutoController.h"

#include "controllers/Tenant.h"

bool TProdutoController::ConsultarEmbPdv() {
    stampTenant(*m_model);
    return m_model->ConsultarEmbPdv();
}

// Reports.

bool TProdutoController::EstoqueAtual() {
    stampTenant(*m_model);
    return m_model->EstoqueAtual();
}

bool TProdutoController::RelCurvaABC() {
    stampTenant(*m_model);
    return m_model->RelCurvaABC();
}
