// Every procedure of the program, as the server lists them, serves only the company of the
// calling account: another company's keys, or an account that serves no company, are refused and
// change nothing.
#include "data/Call.h"
#include "data/ContaEmpresa.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

struct Procedimento {
    QString nome;
    QStringList parametros; // in order, lower case, without the p_ prefix
};

QList<Procedimento> procedimentos(Connection& admin, const QString& base) {
    Call q(admin,
           QStringLiteral(
               "SELECT r.ROUTINE_NAME, COALESCE(GROUP_CONCAT(LOWER(p.PARAMETER_NAME) ORDER BY "
               "p.ORDINAL_POSITION SEPARATOR ','), '') FROM information_schema.ROUTINES r "
               "LEFT JOIN information_schema.PARAMETERS p ON p.SPECIFIC_SCHEMA = r.ROUTINE_SCHEMA "
               "AND p.SPECIFIC_NAME = r.ROUTINE_NAME AND p.ROUTINE_TYPE = 'PROCEDURE' "
               "WHERE r.ROUTINE_SCHEMA = :base AND r.ROUTINE_TYPE = 'PROCEDURE' "
               "AND r.ROUTINE_NAME NOT LIKE 'adm\\_%' GROUP BY r.ROUTINE_NAME ORDER BY 1"));
    q.setString(QStringLiteral("base"), base);
    QList<Procedimento> out;
    for (const auto& row : q.open().rows) {
        Procedimento p{row.value(0).toString(), {}};
        for (QString n : row.value(1).toString().split(u',', Qt::SkipEmptyParts))
            p.parametros.append(n.startsWith(QLatin1String("p_")) ? n.mid(2) : n);
        out.append(p);
    }
    return out;
}

// Checksums of every table of the database, to show that nothing changed.
QString estado(Connection& admin, const QString& base) {
    Call tabelas(admin, QStringLiteral("SELECT GROUP_CONCAT(CONCAT('`', TABLE_NAME, '`') ORDER BY "
                                       "TABLE_NAME) FROM information_schema.TABLES WHERE "
                                       "TABLE_SCHEMA = :base AND TABLE_TYPE = 'BASE TABLE'"));
    tabelas.setString(QStringLiteral("base"), base);
    const QString lista = tabelas.open().rows.value(0).value(0).toString();
    QString soma;
    for (const auto& row : Call(admin, QStringLiteral("CHECKSUM TABLE ") + lista).open().rows)
        soma += row.value(0).toString() + u'=' + row.value(1).toString() + u';';
    return soma;
}

} // namespace

class TestTenancy : public QObject {
    Q_OBJECT
    TestDatabase* db = nullptr;
    int outra = 2;
    QString cnpjOutra = QStringLiteral("11.444.777/0001-61");

    // Calls every procedure on `conexao` with the keys given; each must be refused.
    void todosRecusados(const ConnectionSettings& conta, int codigo, const QString& cnpj) {
        Connection c(conta);
        c.open();
        Connection& admin = db->adminConnection();
        const QList<Procedimento> lista = procedimentos(admin, db->database());
        QVERIFY(lista.size() > 40);
        const QString antes = estado(admin, db->database());
        QStringList aceitos;
        for (const Procedimento& p : lista) {
            QStringList marcas;
            for (int i = 0; i < p.parametros.size(); ++i)
                marcas.append(QStringLiteral(":a%1").arg(i));
            Call call(c, QStringLiteral("CALL %1(%2)").arg(p.nome, marcas.join(u',')));
            for (int i = 0; i < p.parametros.size(); ++i) {
                const QString& n = p.parametros[i];
                const QString marca = QStringLiteral("a%1").arg(i);
                if (n == u"codempresa" || n == u"codigoempresa")
                    call.setInt(marca, codigo);
                else if (n == u"codcnpj" || n == u"cnpjemp" || n == u"cnpj")
                    call.setString(marca, cnpj);
                else if (n == u"estatus")
                    call.setString(marca, QStringLiteral("ATIVO"));
            }
            try {
                const ResultData r = call.open();
                // The company lookup answers with no row rather than an error.
                if (!(p.nome == u"SP_ConsultaEmpresa" && r.rows.isEmpty()))
                    aceitos.append(p.nome);
            } catch (const DbError& e) {
                if (e.sqlState() != QStringLiteral("45000"))
                    aceitos.append(p.nome + QStringLiteral(" (") + e.message() + u')');
            }
        }
        QVERIFY2(aceitos.isEmpty(), qPrintable(aceitos.join(u'\n')));
        QCOMPARE(estado(admin, db->database()), antes);
    }

private slots:
    void initTestCase() {
        db = &TestDatabase::instance();
        StandardShop::instance();
        db->createCompany(outra, cnpjOutra, QStringLiteral("OUTRA LOJA LTDA"));
        db->createProduct(outra, QStringLiteral("PRODUTO DA OUTRA"), 1, 10,
                          QStringLiteral("7890000099999"));
    }

    void contaDeUmaEmpresaComChavesDeOutra() {
        const StandardShop& shop = StandardShop::instance();
        todosRecusados(db->companyApp(shop.empresa), outra, cnpjOutra);
    }

    void contaQueNaoServeEmpresaAlguma() {
        // An account with the program's role but mapped to no company.
        Connection& admin = db->adminConnection();
        const QString nome = db->database() + QStringLiteral("_e0");
        for (const char* host : {"%", "localhost"}) {
            admin.execute(
                QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%2' IDENTIFIED BY 'solta123'")
                    .arg(nome, QLatin1String(host)));
            admin.execute(QStringLiteral("GRANT %1 TO '%2'@'%3'")
                              .arg(ContaEmpresa::kPapel, nome, QLatin1String(host)));
            admin.execute(QStringLiteral("SET DEFAULT ROLE %1 FOR '%2'@'%3'")
                              .arg(ContaEmpresa::kPapel, nome, QLatin1String(host)));
        }
        ConnectionSettings s = db->app();
        s.user = nome;
        s.password = QStringLiteral("solta123");
        const StandardShop& shop = StandardShop::instance();
        todosRecusados(s, shop.empresa, shop.cnpj);
    }
};

QTEST_MAIN(TestTenancy)
#include "tst_Tenancy.moc"
