#pragma once

#include "data/Connection.h"
#include "platform/Currency.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Call;

// The private test server and a fresh database for this test binary.
//
// The server folder comes from TILVAR_TEST_DBDIR (set by ./test); without it the folder is
// <source>/var/test-mysql, started with scripts/db when it is not running. On first use a
// database "t_<binary>_<pid>" is created and loaded from db/ with `scripts/db load DIR
// --database NAME`; it is dropped when the process exits. Set-up failures end the test binary
// with the script's output.
class TestDatabase {
public:
    static TestDatabase& instance();

    QString dbDir() const { return m_dir; }
    QString sourceDir() const { return m_source; }
    QString database() const { return m_database; }
    // The installation's shared account: it may execute only the routines a test creates.
    ConnectionSettings app() const { return m_app; }
    // A company's own account (created with the company): EXECUTE on the program's routines,
    // accepted only with that company's keys.
    ConnectionSettings companyApp(int codigo) const;
    ConnectionSettings admin() const { return m_admin; } // full rights, same database
    QString salt() const { return m_salt; }

    // An admin connection on the test database, opened on first use.
    Connection& adminConnection();
    // Runs statements without rows on the admin connection (DDL, INSERT for fixtures).
    void adminExec(const QString& sql);
    // The first column of the first row of a query on the admin connection (invalid: no row).
    QVariant adminValue(const QString& sql);
    // Checksums of every table of the test database in one text: equal texts, no change.
    QString tableChecksums();
    // Creates (or replaces) a routine from its full CREATE text and lets the program's account
    // execute it. `name` is the routine's name; `function` for a FUNCTION.
    void createRoutine(const QString& name, const QString& createSql, bool function = false);

    // Provisioning through the admin procedures (db/20_admin.sql); each returns the new key and
    // throws DbError when the server refuses. A company gets its own account (companyApp).
    int createCompany(int codigo, const QString& cnpj, const QString& razao,
                      const QString& endereco = QStringLiteral("RUA DAS FLORES"),
                      const QString& numero = QStringLiteral("100"));
    int createRegister(int empresa, const QString& nome, const QString& local = QStringLiteral("LOJA"));
    // Enrols a workstation of the company (tilvar-admin estacao criar): its identity, to be set
    // as ConnectionSettings::estacao. A connection without one is the shared unknown workstation.
    QString createWorkstation(int empresa);
    // A cashier when caixaId is not 0 (assigned to that register).
    int createUser(int empresa, const QString& nome, const QString& senha, bool gerente, int caixaId);
    int createSalesperson(int empresa, const QString& nome, int usuario = 0);
    int createProduct(int empresa, const QString& descricao, double custo, double margem,
                      const QString& codBarras, const QString& unidade = QStringLiteral("UN"),
                      int fator = 1, Currency desconto = {}, const QString& imagem = {});
    void deactivateCompany(int codigo);
    void reactivateCompany(int codigo);

    // Runs <source>/scripts/db with the arguments; returns its output, or ends the binary with
    // it when the script fails or does not finish within the time-out.
    QString runDbScript(const QStringList& args, int timeoutSeconds) const;

    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

private:
    TestDatabase();
    int callForKey(const QString& text, const std::function<void(Call&)>& bind,
                   const QString& column);
    void dropStaleDatabases();
    static void dropAccountsOf(Connection& c, const QString& database);

    QString m_source;
    QString m_dir;
    QString m_database;
    QString m_salt;
    ConnectionSettings m_app;
    ConnectionSettings m_admin;
    std::unique_ptr<Connection> m_adminConn;
    QHash<int, ConnectionSettings> m_contas;
};
