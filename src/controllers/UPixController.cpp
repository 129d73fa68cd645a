#include "controllers/UPixController.h"

#include "controllers/Tenant.h"

bool TPixController::Consultar() {
    stampTenant(*m_model);
    return m_model->Consultar();
}

void TPixController::Alterar() {
    stampTenant(*m_model);
    m_model->Alterar();
}

pix::Recebedor TPixController::Recebedor() const {
    return pix::Recebedor{m_model->Chave, m_model->Nome, m_model->Cidade};
}
