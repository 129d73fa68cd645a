#include "controllers/UTentativaAcessoController.h"

#include "controllers/Tenant.h"

bool TTentativaAcessoController::Consultar() {
    stampTenant(*m_model);
    return m_model->Consultar();
}

bool TTentativaAcessoController::Desbloquear() {
    stampTenant(*m_model);
    return m_model->Desbloquear();
}

bool TTentativaAcessoController::ConsultarBloqueios() {
    stampTenant(*m_model);
    return m_model->ConsultarBloqueios();
}
