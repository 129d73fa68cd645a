#include "data/ContaEmpresa.h"

#include "data/Call.h"
#include "data/DbError.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>
#include <sys/stat.h>

namespace ContaEmpresa {
namespace {

// Account names and hosts go into account statements, which take no parameters: only these
// characters are ever put there.
const QRegularExpression kNome(QStringLiteral("^[a-z0-9_]{1,80}$"));
const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9.%_:-]{1,255}$"));

QString senhaNova() {
    static const char kLetras[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString s;
    for (int i = 0; i < 32; ++i)
        s += QLatin1Char(kLetras[QRandomGenerator::system()->bounded(int(sizeof kLetras) - 1)]);
    return s;
}

QString nomePadrao(const QString& base, int codigo) {
    QString b = base.toLower();
    b.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString sufixo = QStringLiteral("_e%1").arg(codigo);
    return b.left(80 - sufixo.size()) + sufixo;
}

QString conta(const QString& usuario, const QString& host) {
    return QStringLiteral("'%1'@'%2'").arg(usuario, host);
}

} // namespace

Conta preparar(Connection& admin, int codigo, const QStringList& hosts) {
    Call dados(admin, QStringLiteral("CALL adm_ContaEmpresa(:codigo)"));
    dados.setInt(QStringLiteral("codigo"), codigo);
    ResultSet r;
    r.load(dados.open());
    if (r.isEmpty())
        throw DbError(QStringLiteral("Empresa %1 não encontrada.").arg(codigo));

    Conta c;
    c.usuario = r.field(QStringLiteral("Conta")).asString();
    if (c.usuario.isEmpty())
        c.usuario = nomePadrao(admin.settings().database, codigo);
    c.cnpj = r.field(QStringLiteral("Cnpj")).asString();
    c.sal = r.field(QStringLiteral("Sal")).asString();
    c.senha = senhaNova();
    if (!kNome.match(c.usuario).hasMatch())
        throw DbError(QStringLiteral("Nome de conta inválido: %1").arg(c.usuario));

    // The hosts asked for, and any other host the account already has (renewed with them).
    QStringList todos = hosts;
    Call existentes(admin, QStringLiteral("SELECT Host FROM mysql.user WHERE User = :u"));
    existentes.setString(QStringLiteral("u"), c.usuario);
    for (const auto& row : existentes.open().rows)
        if (!todos.contains(row.value(0).toString()))
            todos.append(row.value(0).toString());

    for (const QString& host : std::as_const(todos)) {
        if (!kHost.match(host).hasMatch())
            throw DbError(QStringLiteral("Host de conta inválido: %1").arg(host));
        const QString quem = conta(c.usuario, host);
        admin.execute(
            QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2'").arg(quem, c.senha));
        admin.execute(QStringLiteral("ALTER USER %1 IDENTIFIED BY '%2'").arg(quem, c.senha));
        admin.execute(QStringLiteral("GRANT %1 TO %2").arg(kPapel, quem));
        admin.execute(QStringLiteral("SET DEFAULT ROLE %1 FOR %2").arg(kPapel, quem));
    }
    Call mapa(admin, QStringLiteral("CALL adm_MapearConta(:conta,:codigo)"));
    mapa.setString(QStringLiteral("conta"), c.usuario);
    mapa.setInt(QStringLiteral("codigo"), codigo);
    mapa.exec();
    return c;
}

void gravarEstacao(const QString& arquivo, const ConnectionSettings& s, int codigo,
                   const Conta& c) {
    // Written by hand: QSettings would quote and escape values the program reads back as they are.
    QString t;
    auto linha = [&t](const QString& chave, const QString& valor) {
        t += chave + QLatin1Char('=') + valor + QLatin1Char('\n');
    };
    t += QStringLiteral("[Banco]\n");
    linha(QStringLiteral("Servidor"), s.host);
    linha(QStringLiteral("Porta"), QString::number(s.port));
    linha(QStringLiteral("Socket"), s.socket);
    linha(QStringLiteral("Base"), s.database);
    linha(QStringLiteral("Usuario"), c.usuario);
    linha(QStringLiteral("Senha"), c.senha);
    linha(QStringLiteral("SSL"), s.ssl ? QStringLiteral("1") : QStringLiteral("0"));
    if (!s.sslCa.isEmpty())
        linha(QStringLiteral("SSLCA"), s.sslCa);
    t += QStringLiteral("[Empresa]\n");
    linha(QStringLiteral("Codigo"), QString::number(codigo));
    linha(QStringLiteral("Cnpj"), c.cnpj);
    t += QStringLiteral("[Seguranca]\n");
    linha(QStringLiteral("Sal"), c.sal);

    // Readable by its owner only from its first byte on (the temporary file is created under
    // this mask and renamed over the old one).
    struct Mascara {
        mode_t antiga = ::umask(077);
        ~Mascara() { ::umask(antiga); }
    } mascara;
    QSaveFile f(arquivo);
    bool ok = f.open(QIODevice::WriteOnly);
    ok = ok && f.write(t.toUtf8()) >= 0;
    ok = ok && f.commit();
    ok = ok && QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok)
        throw std::runtime_error(("não foi possível gravar " + arquivo).toStdString());
}

} // namespace ContaEmpresa
