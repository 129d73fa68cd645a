#include "controllers/USangriaController.h"

#include "controllers/Tenant.h"
#include "models/ModelCall.h"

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
    // The same withdrawal tried again goes with its first key: recorded once, however many of
    // the tries land. The key is kept until the withdrawal is known to be recorded (a try
    // read back as not recorded may still land, waiting on a lock).
    const bool repetida = pendente && mesmaSangria(*pendente, m);
    m.DataHora = repetida ? pendente->DataHora : aoSegundo(m.DataHora);
    m.Chave = repetida ? pendente->Chave : novaChave();
    bool registrada = m.Inserir();
    if (!registrada && !m.ConsultaSangrias(&registrada))
        registrada = false;
    if (registrada)
        pendente.reset();
    else
        pendente = m;
    return registrada;
}
