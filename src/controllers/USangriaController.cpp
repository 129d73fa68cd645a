#include "controllers/USangriaController.h"

#include "controllers/Tenant.h"

#include <optional>

namespace {

// A withdrawal sent whose outcome is unknown (neither its answer nor the list came back).
std::optional<TSangriaModel> pendente;

bool mesmaSangria(const TSangriaModel& a, const TSangriaModel& b)
{
    return a.Valor == b.Valor && a.Motivo == b.Motivo && a.Operador == b.Operador
           && a.Caixa == b.Caixa && a.CodEmpresa == b.CodEmpresa;
}

TDateTime aoSegundo(TDateTime t)
{
    QDate d;
    QTime h;
    t.decode(&d, &h);
    return TDateTime::fromDateAndTime(d, QTime(h.hour(), h.minute(), h.second()));
}

} // namespace

bool TSangriaController::inserir()
{
    stampTenant(*m_model);
    TSangriaModel& m = *m_model;
    m.DataHora = pendente && mesmaSangria(*pendente, m) ? pendente->DataHora : aoSegundo(m.DataHora);
    if (m.Inserir()) {
        pendente.reset();
        return true;
    }
    bool registrada = false;
    if (m.ConsultaSangrias(&registrada)) {
        pendente.reset();
        return registrada;
    }
    pendente = m;
    return false;
}
