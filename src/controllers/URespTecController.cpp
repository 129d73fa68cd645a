#include "controllers/URespTecController.h"

#include "controllers/Tenant.h"
#include "fiscal/ResponsavelTecnico.h"

bool TRespTecController::Consulta(ResultSet& rs) {
    stampTenant(m_model);
    try {
        m_model.Consulta(rs);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TRespTecController::Gravar(const TRespTecModel::Dados& d) {
    stampTenant(m_model);
    m_model.Gravar(d);
}

nfce::ResponsavelTecnico TRespTecController::ParaNota(int nota, const nfce::Nota& dados) {
    stampTenant(m_model);
    return m_model.ParaNota(nota, nfce::chaveDaNota(dados));
}
