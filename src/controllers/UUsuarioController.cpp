#include "controllers/UUsuarioController.h"

#include "controllers/Tenant.h"
#include "platform/AppConfig.h"
#include "platform/Dialogs.h"

#include <QCryptographicHash>

bool TUsuarioController::ConsultaLogin()
{
    stampTenant(*m_model);
    return m_model->ConsultaLogin();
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

QString TUsuarioController::HashSenha(const QString& salt, const QString& Senha)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + Senha).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TUsuarioController::HashSenha(const QString& Senha)
{
    return HashSenha(appConfig().seguranca.sal, Senha);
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
