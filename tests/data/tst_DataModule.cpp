// The data module on the program's account: its rights on the server, the tenant check of the
// procedures, the declared report fields and the session tenant keys.

#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QtTest>

class TstDataModule : public QObject {
    Q_OBJECT

    TestDatabase* db = nullptr;
    StandardShop* shop = nullptr;

private slots:
    void initTestCase()
    {
        db = &TestDatabase::instance();
        shop = &StandardShop::instance();
        db->createCompany(2, QStringLiteral("11.444.777/0001-61"), QStringLiteral("OUTRA LOJA LTDA"));
        db->createCompany(3, QStringLiteral("22.233.344/0001-83"), QStringLiteral("LOJA FECHADA LTDA"));
        db->deactivateCompany(3);
    }

    void programAccountOnlyExecutesProcedures_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("company"); // the company's own account, else the shared one
        for (bool company : {true, false}) {
            const char* who = company ? "company account" : "shared account";
            QTest::addRow("%s: read a table", who) << "SELECT * FROM %1.empresa" << company;
            QTest::addRow("%s: write a table", who) << "UPDATE %1.empresa SET Estatus = 'ATIVO'" << company;
            QTest::addRow("%s: run an admin procedure", who) << "CALL %1.adm_DesativarEmpresa(1)" << company;
            QTest::addRow("%s: map itself to a company", who) << "CALL %1.adm_MapearConta('x', 2)" << company;
        }
    }
    void programAccountOnlyExecutesProcedures()
    {
        QFETCH(QString, statement);
        QFETCH(bool, company);
        Connection app(company ? db->companyApp(1) : db->app());
        try {
            app.open();
            app.execute(statement.arg(db->database()));
            QFAIL("the program's account was allowed to do it");
        } catch (const DbError& e) {
            // 1142 table command denied, 1370 execute command denied; the shared account has no
            // right on the database at all (1044 access denied to the database)
            QVERIFY2(e.code() == 1142 || e.code() == 1370 || (!company && e.code() == 1044),
                     qPrintable(e.message()));
        }
    }

    void everyProcedureChecksTheTenant_data()
    {
        QTest::addColumn<int>("conta"); // the account's company; 0: the shared account
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("code and CNPJ as configured") << 1 << 1 << "11.222.333/0001-81" << true;
        QTest::newRow("CNPJ by its digits") << 1 << 1 << "11222333000181" << true;
        QTest::newRow("CNPJ of another company") << 1 << 1 << "11.444.777/0001-61" << false;
        QTest::newRow("code of another company") << 1 << 2 << "11.222.333/0001-81" << false;
        QTest::newRow("another company's own keys") << 1 << 2 << "11.444.777/0001-61" << false;
        QTest::newRow("that company's account, its keys") << 2 << 2 << "11.444.777/0001-61" << true;
        QTest::newRow("that company's account, our keys") << 2 << 1 << "11.222.333/0001-81" << false;
        QTest::newRow("inactive company, its own account") << 3 << 3 << "22.233.344/0001-83" << false;
        QTest::newRow("unknown company") << 1 << 99 << "11.222.333/0001-81" << false;
        QTest::newRow("empty CNPJ") << 1 << 1 << "" << false;
        QTest::newRow("shared account") << 0 << 1 << "11.222.333/0001-81" << false;
    }
    void everyProcedureChecksTheTenant()
    {
        QFETCH(int, conta);
        QFETCH(int, codigo);
        QFETCH(QString, cnpj);
        QFETCH(bool, accepted);
        Connection app(conta ? db->companyApp(conta) : db->app());
        try {
            app.open();
            // The login lookup: the tenant check alone, before any session exists.
            Call call(app, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
            call.setString(QStringLiteral("Nome"), QStringLiteral("NINGUEM"))
                .setString(QStringLiteral("Senha"), QStringLiteral("x"));
            call.setInt(QStringLiteral("CodEmpresa"), codigo).setString(QStringLiteral("CodCnpj"), cnpj);
            call.open();
            QVERIFY(accepted);
        } catch (const DbError& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            // The tenant check's refusal, or no right on the database at all (the shared account).
            QVERIFY2(e.sqlState() == QStringLiteral("45000") || (conta == 0 && e.code() == 1044),
                     qPrintable(e.message()));
        }
    }

    void dataModuleDeclaresTheReportFields_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("field");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fields");
        QTest::newRow("register movement") << "CdsMovimentoCaixa" << "TipoMovimento" << FieldType::String << 10 << 21;
        QTest::newRow("register movement date") << "CdsMovimentoCaixa" << "DataHoraMovimento" << FieldType::DateTime << 0 << 21;
        QTest::newRow("ABC curve") << "CdsRelCurvaABC" << "Classe" << FieldType::String << 1 << 7;
        QTest::newRow("sales") << "CdsRelVendas" << "TotalPedido" << FieldType::Float << 0 << 13;
        QTest::newRow("cancelled sales") << "CdsRelCancelados" << "MotivoCancelamento" << FieldType::String << 100 << 6;
    }
    void dataModuleDeclaresTheReportFields()
    {
        QFETCH(QString, set);
        QFETCH(QString, field);
        QFETCH(FieldType, type);
        QFETCH(int, size);
        QFETCH(int, fields);
        TDM dm(db->companyApp(1));
        ResultSet* rs = nullptr;
        for (ResultSet* s : {&dm.CdsMovimentoCaixa, &dm.CdsRelCurvaABC, &dm.CdsRelVendas, &dm.CdsRelCancelados})
            if (s->name() == set)
                rs = s;
        QVERIFY(rs);
        QVERIFY(!rs->isOpen());
        QCOMPARE(rs->columnCount(), fields);
        const int c = rs->columnIndex(field);
        QVERIFY(c >= 0);
        QCOMPARE(rs->columns()[c].type, type);
        QCOMPARE(rs->columns()[c].size, size);
        QCOMPARE(rs->field(field).asString(), QString());
    }

    void dataModuleLifetimeAndTenantKeys()
    {
        QVERIFY(!DM);
        {
            const std::unique_ptr<TDM> dm = shop->makeDataModule(false);
            QCOMPARE(DM, dm.get());
            QVERIFY(dm->Conn.isOpen());
            QCOMPARE(dm->codEmpresa(), 0); // before the company record: 0 and ""
            QCOMPARE(dm->cnpj(), QString());
            shop->loadCompany(*dm);
            QCOMPARE(dm->codEmpresa(), 1);
            QCOMPARE(dm->cnpj().remove(QRegularExpression(QStringLiteral("[^0-9]"))), shop->cnpjDigits);
            QCOMPARE(dm->CdsEmpresa.field(QStringLiteral("RazaoSocial")).asString(), shop->razaoSocial);
            QCOMPARE(appConfig().seguranca.estacao, shop->estacao);
        }
        QVERIFY(!DM);

        ConnectionSettings wrong = db->app();
        wrong.password = QStringLiteral("nao-e-esta");
        QVERIFY_THROWS_EXCEPTION(DbError, TDM{wrong});
        QVERIFY(!DM);
    }

    void shopUsersLogIn_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("gerente");
        QTest::newRow("manager") << shop->gerenteNome << shop->gerenteSenha << true;
        QTest::newRow("cashier") << shop->operadorNome << shop->operadorSenha << false;
    }
    void shopUsersLogIn()
    {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(bool, gerente);
        const std::unique_ptr<TDM> dm = shop->makeDataModule();
        shop->loginAs(*dm, nome, senha);
        QCOMPARE(dm->CdsUsuario.rowCount(), 1);
        QCOMPARE(dm->CdsUsuario.field(QStringLiteral("Nome")).asString(), nome);
        QCOMPARE(dm->CdsUsuario.field(QStringLiteral("Gerente")).asBoolean(), gerente);
        QVERIFY(!dm->CdsUsuario.hasColumn(QStringLiteral("Senha"))); // the server compared
        if (!gerente) {
            QCOMPARE(dm->CdsUsuario.field(QStringLiteral("Caixa")).asInteger(), shop->caixaId);
            QCOMPARE(dm->CdsUsuario.field(QStringLiteral("NomeCaixa")).asString(), shop->caixaNome);
        }
        shop->loginAs(*dm, nome, senha + QStringLiteral("x"));
        QVERIFY(dm->CdsUsuario.isEmpty());
    }
};

QTEST_MAIN(TstDataModule)
#include "tst_DataModule.moc"
