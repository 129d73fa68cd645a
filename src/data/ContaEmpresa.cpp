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

// Writes the file whole: mode 0600, replaced atomically.
void gravar(const QString& arquivo, const QString& t) {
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

QString secoesBancoEmpresa(const ConnectionSettings& s, const QString& usuario,
                           const QString& senha, int codigo, const QString& cnpj) {
    QString t;
    auto linha = [&t](const QString& chave, const QString& valor) {
        t += chave + QLatin1Char('=') + valor + QLatin1Char('\n');
    };
    t += QStringLiteral("[Banco]\n");
    linha(QStringLiteral("Servidor"), s.host);
    linha(QStringLiteral("Porta"), QString::number(s.port));
    linha(QStringLiteral("Socket"), s.socket);
    linha(QStringLiteral("Base"), s.database);
    linha(QStringLiteral("Usuario"), usuario);
    linha(QStringLiteral("Senha"), senha);
    linha(QStringLiteral("SSL"), s.ssl ? QStringLiteral("1") : QStringLiteral("0"));
    if (!s.sslCa.isEmpty())
        linha(QStringLiteral("SSLCA"), s.sslCa);
    t += QStringLiteral("[Empresa]\n");
    linha(QStringLiteral("Codigo"), QString::number(codigo));
    linha(QStringLiteral("Cnpj"), cnpj);
    return t;
}

void gravarEstacao(const QString& arquivo, const ConnectionSettings& s, int codigo,
                   const Conta& c) {
    const QString t = secoesBancoEmpresa(s, c.usuario, c.senha, codigo, c.cnpj) +
                      QStringLiteral("[Seguranca]\nEstacao=") + c.estacao + QLatin1Char('\n');
    gravar(arquivo, t);
}

QString criarEstacao(Connection& admin, int codigo) {
    Call q(admin, QStringLiteral("CALL adm_CriarEstacao(:codigo)"));
    q.setInt(QStringLiteral("codigo"), codigo);
    ResultSet r;
    r.load(q.open());
    const QString id = r.isEmpty() ? QString() : r.field(QStringLiteral("Identidade")).asString();
    if (id.isEmpty())
        throw DbError(QStringLiteral("O servidor não criou a estação."));
    return id;
}

void gravarIdentidade(const QString& arquivo, int codigo, const QString& identidade) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            ("não foi possível ler " + arquivo +
             ": copie antes para ele o arquivo de uma estação da empresa")
                .toStdString());
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();
    QStringList saida;
    QString secao;
    bool gravada = false, daEmpresa = false;
    for (const QString& l : linhas) {
        const QString t = l.trimmed();
        if (t.startsWith(u'[')) {
            if (secao == QLatin1String("Seguranca") && !gravada) {
                saida.append(QStringLiteral("Estacao=") + identidade);
                gravada = true;
            }
            secao = t.mid(1, t.indexOf(u']') - 1);
        } else if (secao == QLatin1String("Seguranca") && t.startsWith(QLatin1String("Estacao="))) {
            if (!gravada)
                saida.append(QStringLiteral("Estacao=") + identidade);
            gravada = true;
            continue;
        } else if (secao == QLatin1String("Empresa") && t.startsWith(QLatin1String("Codigo="))) {
            daEmpresa = t.mid(7).trimmed() == QString::number(codigo);
        }
        saida.append(l);
    }
    if (!daEmpresa)
        throw std::runtime_error(
            (arquivo + " não é um arquivo de estação da empresa " + QString::number(codigo))
                .toStdString());
    while (!saida.isEmpty() && saida.last().isEmpty())
        saida.removeLast();
    if (!gravada) {
        if (secao != QLatin1String("Seguranca"))
            saida.append(QStringLiteral("[Seguranca]"));
        saida.append(QStringLiteral("Estacao=") + identidade);
    }
    gravar(arquivo, saida.join(u'\n') + u'\n');
}

} // namespace ContaEmpresa
