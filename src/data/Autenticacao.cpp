#include "data/Autenticacao.h"

#include "data/Call.h"
#include "data/DbError.h"

#include <QHostAddress>
#include <QMutex>

#include <mysql.h>

namespace autenticacao {

bool enderecoLocal(const QString& host)
{
    QString h = host.trimmed();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(h);
    return !a.isNull() && a.isLoopback();
}

bool canalProtegido(const Connection& c)
{
    if (!c.handle())
        return false;
    if (mysql_get_ssl_cipher(c.handle()))
        return true;
    if (!c.settings().socket.isEmpty())
        return true; // the Unix socket: the same machine
    // server() is "host:port" of the endpoint this connection is open on.
    const QString servidor = c.server();
    const qsizetype dois = servidor.lastIndexOf(u':');
    return enderecoLocal(dois > 0 ? servidor.left(dois) : servidor);
}

void exigirCanalProtegido(const Connection& c)
{
    if (!canalProtegido(c))
        throw DbError(QStringLiteral("A conexão com o servidor %1 não é criptografada: a senha não "
                                     "é enviada. Configure SSL=1 (com o certificado do servidor) "
                                     "em [Banco].")
                          .arg(c.server()),
                      0, QStringLiteral("45000")); // a refusal in words for the user
}

namespace {

ResultData chamar(Connection& c, const QString& texto, const QString& segredoNome,
                  const QString& segredo, int empresa, const QString& cnpj)
{
    c.ensureAlive();
    exigirCanalProtegido(c);
    Call q(c, texto);
    q.setString(segredoNome, segredo)
        .setInt(QStringLiteral("CodEmpresa"), empresa)
        .setString(QStringLiteral("CodCnpj"), cnpj);
    return q.open();
}

} // namespace

ResultData entrar(Connection& c, const QString& nome, const QString& senha, int empresa,
                  const QString& cnpj)
{
    c.ensureAlive();
    exigirCanalProtegido(c);
    Call id(c, QStringLiteral("call SP_IdentificarEstacao(:Estacao,:CodEmpresa,:CodCnpj)"));
    id.setString(QStringLiteral("Estacao"), c.settings().estacao)
        .setInt(QStringLiteral("CodEmpresa"), empresa)
        .setString(QStringLiteral("CodCnpj"), cnpj);
    id.exec();
    Call login(c, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
    login.setString(QStringLiteral("Nome"), nome)
        .setString(QStringLiteral("Senha"), senha)
        .setInt(QStringLiteral("CodEmpresa"), empresa)
        .setString(QStringLiteral("CodCnpj"), cnpj);
    return login.open();
}

QString emitirToken(Connection& c, int empresa, const QString& cnpj)
{
    exigirCanalProtegido(c);
    Call q(c, QStringLiteral("call SP_EmitirTokenSessao(:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("CodEmpresa"), empresa).setString(QStringLiteral("CodCnpj"), cnpj);
    const ResultData r = q.open();
    if (r.rows.isEmpty() || r.rows[0].isEmpty())
        throw DbError(QStringLiteral("O servidor não emitiu a sessão."));
    return r.rows[0][0].toString();
}

ResultData retomar(Connection& c, const QString& token, int empresa, const QString& cnpj)
{
    return chamar(c, QStringLiteral("call SP_RetomarSessao(:Token,:CodEmpresa,:CodCnpj)"),
                  QStringLiteral("Token"), token, empresa, cnpj);
}

void encerrar(Connection& c, const QString& token, int empresa, const QString& cnpj)
{
    chamar(c, QStringLiteral("call SP_EncerrarSessao(:Token,:CodEmpresa,:CodCnpj)"),
           QStringLiteral("Token"), token, empresa, cnpj);
}

} // namespace autenticacao

namespace {
QMutex g_trava;
QString g_token;
} // namespace

QString tokenSessao()
{
    QMutexLocker l(&g_trava);
    return g_token;
}

void definirTokenSessao(const QString& token)
{
    QMutexLocker l(&g_trava);
    g_token = token;
}

bool retomarNaConexao(Connection& c, const QString& token, int empresa, const QString& cnpj)
{
    if (token.isEmpty())
        return false;
    try {
        return !autenticacao::retomar(c, token, empresa, cnpj).rows.isEmpty();
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("45000"))
            return false; // ended, lapsed, or refused on this channel
        throw;
    }
}
