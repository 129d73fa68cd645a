#include "controllers/UFornecedorController.h"

#include "controllers/Tenant.h"

bool TFornecedorController::Inserir() {
    stampTenant(*m_model);
    return m_model->Inserir();
}
bool TFornecedorController::Alterar() {
    stampTenant(*m_model);
    return m_model->Alterar();
}
bool TFornecedorController::Consultar() {
    stampTenant(*m_model);
    return m_model->Consultar();
}
