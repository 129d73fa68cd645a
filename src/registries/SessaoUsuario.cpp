#include "registries/SessaoUsuario.h"

#include "kit/Session.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"

SessaoUsuario::SessaoUsuario() {
    const ResultSet& u = DM->CdsUsuario;
    m_linha.columns = u.columns();
    if (u.isOpen() && !u.isEmpty() && u.currentRow() >= 0) {
        QVector<QVariant> linha;
        for (int c = 0; c < u.columnCount(); ++c)
            linha.append(u.value(u.currentRow(), c));
        m_linha.rows.append(linha);
        if (u.hasColumn(QStringLiteral("Codigo")))
            m_codigo = u.field(QStringLiteral("Codigo")).asInteger();
    }
}

void SessaoUsuario::credenciaisAlteradas(const QString& nome, const QString& senha) {
    usuariologado = nome;
    // A new password ended the user's session tokens on the server (this connection's login
    // stays): a new token for the background connections and reconnects.
    if (!senha.isEmpty() && DM) {
        try {
            iniciarSessao(*DM, nome);
        } catch (const std::exception&) {
            // no token: a reconnect asks for the login again
        }
    }
}

void SessaoUsuario::restaurar() {
    if (m_restaurado || !DM)
        return;
    m_restaurado = true;
    if (!usuariologado.isEmpty()) {
        TUsuarioController c;
        const ResultSet& u = DM->CdsUsuario;
        if (c.RetomarSessao(tokenSessao()) && !u.isEmpty() &&
            u.field(QStringLiteral("Nome")).asString() == usuariologado)
            return;
    }
    if (!m_linha.rows.isEmpty())
        DM->CdsUsuario.load(m_linha);
}
