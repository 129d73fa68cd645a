#include "support/TestDatabase.h"

#include "data/Call.h"
#include "data/ContaEmpresa.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace {

[[noreturn]] void setupFailed(const QString& what)
{
    std::fprintf(stderr, "TestDatabase: %s\n", qPrintable(what));
    std::fflush(stderr);
    qFatal("TestDatabase: set-up of the test database failed (see above)");
}

QString binaryName()
{
    QString name = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    name = name.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(name).fileName();
    name = name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return name.left(40);
}

ConnectionSettings settingsFrom(const QString& iniPath, const QString& database)
{
    if (!QFileInfo::exists(iniPath))
        setupFailed(QStringLiteral("%1 is missing (was the server started with scripts/db start?)").arg(iniPath));
    ConnectionSettings s = ConnectionSettings::fromConfig(AppConfig::load(iniPath));
    s.database = database;
    return s;
}

QString quoteIdentifier(const QString& name)
{
    return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
}

} // namespace

TestDatabase& TestDatabase::instance()
{
    static TestDatabase db;
    return db;
}

TestDatabase::TestDatabase()
{
    m_source = qEnvironmentVariable("TILVAR_SOURCE_DIR");
    if (m_source.isEmpty())
        m_source = QStringLiteral(TILVAR_SOURCE_DIR);
    m_dir = qEnvironmentVariable("TILVAR_TEST_DBDIR");
    if (m_dir.isEmpty()) {
        m_dir = QDir(m_source).filePath(QStringLiteral("var/test-mysql"));
        QProcess status;
        status.setProcessChannelMode(QProcess::MergedChannels);
        status.start(QDir(m_source).filePath(QStringLiteral("scripts/db")),
                     {QStringLiteral("status"), m_dir});
        const bool running = status.waitForFinished(30000) && status.exitStatus() == QProcess::NormalExit
                             && status.exitCode() == 0;
        if (!running)
            runDbScript({QStringLiteral("start"), m_dir}, 180);
    }
    m_dir = QDir(m_dir).absolutePath();

    m_database = QStringLiteral("t_%1_%2").arg(binaryName()).arg(::getpid());
    m_app = settingsFrom(QDir(m_dir).filePath(QStringLiteral("tilvar.ini")), m_database);
    m_admin = settingsFrom(QDir(m_dir).filePath(QStringLiteral("admin.ini")), m_database);
    m_salt = AppConfig::load(QDir(m_dir).filePath(QStringLiteral("tilvar.ini"))).seguranca.sal;

    dropStaleDatabases();
    runDbScript({QStringLiteral("load"), m_dir, QStringLiteral("--database"), m_database}, 300);
    // IBS/CBS rates for the year the suite runs in and the next (2026 ships with the database;
    // later years get the rates the stand-in expects), so a register opens whatever the date and
    // the manager's December notice of a year without rates comes only where a test asks for it.
    adminExec(QStringLiteral(
        "INSERT IGNORE INTO ibscbs_aliquota (CodEmpresa, Ano, PCBS, PIBSUF, PIBSMun) "
        "SELECT 0, a.Ano, 8.8, 0.05, 0.05 FROM (SELECT YEAR(CURDATE()) AS Ano "
        "UNION SELECT YEAR(CURDATE()) + 1) a WHERE a.Ano > 2026"));
}

TestDatabase::~TestDatabase()
{
    // Best effort: a crashed binary leaves its database to the next run's stale sweep.
    try {
        dropAccountsOf(adminConnection(), m_database);
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(m_database)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TestDatabase: could not drop %s: %s\n", qPrintable(m_database), e.what());
    }
    m_adminConn.reset();
}

QString TestDatabase::runDbScript(const QStringList& args, int timeoutSeconds) const
{
    const QString script = QDir(m_source).filePath(QStringLiteral("scripts/db"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script, args);
    if (!p.waitForStarted(10000))
        setupFailed(QStringLiteral("cannot run %1: %2").arg(script, p.errorString()));
    if (!p.waitForFinished(timeoutSeconds * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        setupFailed(QStringLiteral("scripts/db %1 did not finish within %2 s; output:\n%3")
                        .arg(args.join(u' '))
                        .arg(timeoutSeconds)
                        .arg(QString::fromLocal8Bit(p.readAll())));
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        setupFailed(QStringLiteral("scripts/db %1 failed (exit %2); output:\n%3")
                        .arg(args.join(u' '))
                        .arg(p.exitCode())
                        .arg(out));
    return out;
}

void TestDatabase::dropStaleDatabases()
{
    // Databases of test binaries that are no longer running.
    try {
        ConnectionSettings s = m_admin;
        s.database.clear();
        Connection c(s);
        c.open();
        Call list(c, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                    "WHERE SCHEMA_NAME LIKE 't\\_%'"));
        const ResultData names = list.open();
        static const QRegularExpression pidSuffix(QStringLiteral("^t_[a-z0-9_]+_(\\d+)$"));
        for (const auto& row : names.rows) {
            const QString name = row.value(0).toString();
            const auto m = pidSuffix.match(name);
            if (m.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + m.captured(1))) {
                dropAccountsOf(c, name);
                c.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdentifier(name)));
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "TestDatabase: stale databases not swept: %s\n", e.what());
    }
}

void TestDatabase::dropAccountsOf(Connection& c, const QString& database)
{
    // The companies' accounts of a test database are named after it (<database>_e<code>).
    Call q(c, QStringLiteral("SELECT User, Host FROM mysql.user WHERE User LIKE :prefixo"));
    q.setString(QStringLiteral("prefixo"), QString(database).replace(u'_', QStringLiteral("\\_")) +
                                               QStringLiteral("\\_e%"));
    static const QRegularExpression seguro(QStringLiteral("^[a-z0-9_]+$"));
    for (const auto& row : q.open().rows) {
        const QString user = row.value(0).toString();
        const QString host = row.value(1).toString();
        if (seguro.match(user).hasMatch() && (host == u"%" || host == u"localhost"))
            c.execute(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(user, host));
    }
}

ConnectionSettings TestDatabase::companyApp(int codigo) const
{
    if (!m_contas.contains(codigo))
        setupFailed(QStringLiteral("company %1 has no account (create it with createCompany)").arg(codigo));
    return m_contas.value(codigo);
}

Connection& TestDatabase::adminConnection()
{
    if (!m_adminConn) {
        m_adminConn = std::make_unique<Connection>(m_admin);
        m_adminConn->open();
    }
    return *m_adminConn;
}

void TestDatabase::adminExec(const QString& sql) { adminConnection().execute(sql); }

QVariant TestDatabase::adminValue(const QString& sql)
{
    const ResultData r = Call(adminConnection(), sql).open();
    return r.rows.isEmpty() ? QVariant() : r.rows[0][0];
}

QString TestDatabase::tableChecksums() {
    Call tabelas(adminConnection(),
                 QStringLiteral("SELECT GROUP_CONCAT(CONCAT('`', TABLE_NAME, '`') ORDER BY "
                                "TABLE_NAME) FROM information_schema.TABLES WHERE "
                                "TABLE_SCHEMA = :base AND TABLE_TYPE = 'BASE TABLE'"));
    tabelas.setString(QStringLiteral("base"), m_database);
    const QString lista = tabelas.open().rows.value(0).value(0).toString();
    QString soma;
    const ResultData somas =
        Call(adminConnection(), QStringLiteral("CHECKSUM TABLE ") + lista).open();
    for (const auto& row : somas.rows)
        soma += row.value(0).toString() + u'=' + row.value(1).toString() + u';';
    return soma;
}

void TestDatabase::createRoutine(const QString& name, const QString& createSql, bool function)
{
    Connection& c = adminConnection();
    c.execute(createSql);
    // The companies' accounts execute through the program's role; the shared account directly.
    c.execute(QStringLiteral("GRANT EXECUTE ON %1 %2.%3 TO %4")
                  .arg(function ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE"),
                       quoteIdentifier(m_database), quoteIdentifier(name), ContaEmpresa::kPapel));
    Call hosts(c, QStringLiteral("SELECT Host FROM mysql.user WHERE User = :User"));
    hosts.setString(QStringLiteral("User"), m_app.user);
    const ResultData rows = hosts.open();
    for (const auto& row : rows.rows) {
        // Identifiers cannot be bound: the name is the test's own constant, quoted.
        c.execute(QStringLiteral("GRANT EXECUTE ON %1 %2.%3 TO '%4'@'%5'")
                      .arg(function ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE"),
                           quoteIdentifier(m_database), quoteIdentifier(name),
                           QString(m_app.user).replace(u'\'', QStringLiteral("''")),
                           row.value(0).toString().replace(u'\'', QStringLiteral("''"))));
    }
}

int TestDatabase::callForKey(const QString& text, const std::function<void(Call&)>& bind,
                             const QString& column)
{
    Call call(adminConnection(), text);
    bind(call);
    ResultSet result;
    call.openInto(result);
    if (result.isEmpty())
        throw DbError(QStringLiteral("%1 returned no row").arg(text));
    return result.field(column).asInteger();
}

int TestDatabase::createCompany(int codigo, const QString& cnpj, const QString& razao,
                                const QString& endereco, const QString& numero)
{
    Call call(adminConnection(),
              QStringLiteral("CALL adm_CriarEmpresa(:codigo, :cnpj, :razao, :endereco, :numero)"));
    call.setInt(QStringLiteral("codigo"), codigo)
        .setString(QStringLiteral("cnpj"), cnpj)
        .setString(QStringLiteral("razao"), razao)
        .setString(QStringLiteral("endereco"), endereco)
        .setString(QStringLiteral("numero"), numero)
        .exec();
    const ContaEmpresa::Conta conta = ContaEmpresa::preparar(adminConnection(), codigo);
    ConnectionSettings s = m_app;
    s.user = conta.usuario;
    s.password = conta.senha;
    m_contas.insert(codigo, s);
    return codigo;
}

QString TestDatabase::createWorkstation(int empresa)
{
    return ContaEmpresa::criarEstacao(adminConnection(), empresa);
}

int TestDatabase::createRegister(int empresa, const QString& nome, const QString& local)
{
    return callForKey(
        QStringLiteral("CALL adm_CriarCaixa(:empresa, :nome, :local)"),
        [&](Call& c) {
            c.setInt(QStringLiteral("empresa"), empresa)
                .setString(QStringLiteral("nome"), nome)
                .setString(QStringLiteral("local"), local);
        },
        QStringLiteral("CaixaID"));
}

int TestDatabase::createUser(int empresa, const QString& nome, const QString& senha, bool gerente,
                             int caixaId)
{
    return callForKey(
        QStringLiteral("CALL adm_CriarUsuario(:empresa, :nome, :senha, :gerente, :tcaixa, :caixa)"),
        [&](Call& c) {
            c.setInt(QStringLiteral("empresa"), empresa)
                .setString(QStringLiteral("nome"), nome)
                .setString(QStringLiteral("senha"), senha)
                .setBool(QStringLiteral("gerente"), gerente)
                .setBool(QStringLiteral("tcaixa"), caixaId != 0)
                .setInt(QStringLiteral("caixa"), caixaId);
        },
        QStringLiteral("Codigo"));
}

int TestDatabase::createSalesperson(int empresa, const QString& nome, int usuario)
{
    return callForKey(
        QStringLiteral("CALL adm_CriarVendedor(:empresa, :nome, :usuario)"),
        [&](Call& c) {
            c.setInt(QStringLiteral("empresa"), empresa)
                .setString(QStringLiteral("nome"), nome)
                .setInt(QStringLiteral("usuario"), usuario);
        },
        QStringLiteral("Codigo"));
}

int TestDatabase::createProduct(int empresa, const QString& descricao, double custo, double margem,
                                const QString& codBarras, const QString& unidade, int fator,
                                Currency desconto, const QString& imagem)
{
    return callForKey(
        QStringLiteral("CALL adm_CriarProduto(:empresa, :descricao, :custo, :margem, :codbarras, "
                       ":unidade, :fator, :desconto, :imagem)"),
        [&](Call& c) {
            c.setInt(QStringLiteral("empresa"), empresa)
                .setString(QStringLiteral("descricao"), descricao)
                .setDouble(QStringLiteral("custo"), custo)
                .setDouble(QStringLiteral("margem"), margem)
                .setString(QStringLiteral("codbarras"), codBarras)
                .setString(QStringLiteral("unidade"), unidade)
                .setInt(QStringLiteral("fator"), fator)
                .setCurrency(QStringLiteral("desconto"), desconto)
                .setString(QStringLiteral("imagem"), imagem);
        },
        QStringLiteral("Codigo"));
}

void TestDatabase::deactivateCompany(int codigo)
{
    Call(adminConnection(), QStringLiteral("CALL adm_DesativarEmpresa(:codigo)"))
        .setInt(QStringLiteral("codigo"), codigo)
        .exec();
}

void TestDatabase::reactivateCompany(int codigo)
{
    Call(adminConnection(), QStringLiteral("CALL adm_ReativarEmpresa(:codigo)"))
        .setInt(QStringLiteral("codigo"), codigo)
        .exec();
}
