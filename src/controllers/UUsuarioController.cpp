#include "controllers/UUsuarioController.h"

#include "controllers/Tenant.h"
#include "platform/Dialogs.h"

bool TUsuarioController::ConsultaLogin()
{
    stampTenant(*m_model);
    return m_model->ConsultaLogin();
}

bool TUsuarioController::RetomarSessao(const QString& token)
{
    stampTenant(*m_model);
    return m_model->RetomarSessao(token);
}

bool TUsuarioController::Consultar()
{
    stampTenant(*m_model);
    return m_model->Consultar();
}

bool TUsuarioController::Inserir()
{
    stampTenant(*m_model);
    return m_model->Inserir();
}

bool TUsuarioController::Alterar()
{
    stampTenant(*m_model);
    return m_model->Alterar();
}

bool TUsuarioController::Excluir()
{
    stampTenant(*m_model);
    return m_model->Excluir();
}

bool TUsuarioController::Permissao()
{
    const ResultSet& u = DM->CdsUsuario;
    if (u.hasColumn(QStringLiteral("Gerente")) && u.field(QStringLiteral("Gerente")).asBoolean())
        return true;
    dialogs().message(nullptr, QStringLiteral("Este login não tem permissão!"),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    return false;
}
