// The stored-procedure call layer against the test server: parameter names and types, NULLs,
// exact money, dates, text, result types, repeated calls, errors and transactions.

#include "data/Call.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "support/TestDatabase.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

// Builds its own tables and procedures once on the test server, then runs every call through one
// connection on the program's account.
class TstCall : public QObject {
    Q_OBJECT

    std::unique_ptr<Connection> conn; // the program's account
    TestDatabase* db = nullptr;

    // Seven named parameters; t_Eco echoes them along with the server's text forms and a count of
    // the ones that arrived NULL.
    static const QString echoText()
    {
        return QStringLiteral("CALL t_Eco(:Texto, :Inteiro, :Grande, :Real, :Valor, :Data, :Flag)");
    }
    // Counts through a separate admin connection, so it sees only what the program's connection
    // has committed.
    int registros()
    {
        Connection admin(db->admin());
        admin.open();
        // COUNT(*) comes back as the first column of the only row.
        return int(Call(admin, QStringLiteral("SELECT COUNT(*) FROM t_registro")).open().rows[0][0].toLongLong());
    }

private slots:
    void initTestCase()
    {
        db = &TestDatabase::instance();
        // One column per server type, each holding one value, read back by
        // columnTypesFollowTheMetadata.
        db->adminExec(QStringLiteral(
            "CREATE TABLE t_tipos (v VARCHAR(50), c CHAR(3), t TEXT, d DECIMAL(19,4), f FLOAT, "
            "r DOUBLE, i INT, bi BIGINT, b TINYINT(1), ti TINYINT, dt DATETIME, da DATE)"));
        db->adminExec(QStringLiteral(
            "INSERT INTO t_tipos VALUES ('abc', 'xy', 'texto longo', 12.3456, 0.1, 0.1, -7, "
            "9007199254740993, 1, 5, '2024-02-29 13:45:30', '2024-03-01')"));
        // InnoDB, so t_Grava's inserts take part in transactions and can be rolled back.
        db->adminExec(QStringLiteral(
            "CREATE TABLE t_registro (id INT AUTO_INCREMENT PRIMARY KEY, texto VARCHAR(100)) ENGINE=InnoDB"));
        // Besides echoing, this returns the server's own view of the values: the decimal and date
        // as text, the stored bytes of the text in hex, and Nulos, from 0 to 7.
        db->createRoutine(QStringLiteral("t_Eco"), QStringLiteral(R"(
            CREATE PROCEDURE t_Eco(IN p_Texto VARCHAR(200), IN p_Inteiro INT, IN p_Grande BIGINT,
                                   IN p_Real DOUBLE, IN p_Valor DECIMAL(19,4), IN p_Data DATETIME,
                                   IN p_Flag TINYINT(1))
            SELECT p_Texto AS Texto, p_Inteiro AS Inteiro, p_Grande AS Grande, p_Real AS `Real`,
                   p_Valor AS Valor, p_Data AS Data, p_Flag AS Flag,
                   CAST(p_Valor AS CHAR) AS ValorTexto,
                   DATE_FORMAT(p_Data, '%Y-%m-%d %H:%i:%s') AS DataTexto,
                   HEX(p_Texto) AS TextoHex,
                   (p_Texto IS NULL) + (p_Inteiro IS NULL) + (p_Grande IS NULL) + (p_Real IS NULL)
                   + (p_Valor IS NULL) + (p_Data IS NULL) + (p_Flag IS NULL) AS Nulos)"));
        db->createRoutine(QStringLiteral("t_Tipos"),
                          QStringLiteral("CREATE PROCEDURE t_Tipos() SELECT * FROM t_tipos"));
        // Returns rows numbered 1 to p_n, so one statement can give results of any size.
        db->createRoutine(QStringLiteral("t_Lista"), QStringLiteral(R"(
            CREATE PROCEDURE t_Lista(IN p_n INT)
            WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < p_n)
            SELECT n AS Numero, CONCAT('item ', n) AS Nome FROM s)"));
        // Two result sets with different columns, for checking that the second is read and
        // dropped.
        db->createRoutine(QStringLiteral("t_Duplo"), QStringLiteral(R"(
            CREATE PROCEDURE t_Duplo()
            BEGIN
                SELECT 'primeiro' AS Qual, 1 AS N;
                SELECT 'segundo' AS Qual, 2 AS N, 3 AS M;
            END)"));
        // The result's shape depends on the argument: four columns, the last a 300-character
        // string, or a single column.
        db->createRoutine(QStringLiteral("t_Forma"), QStringLiteral(R"(
            CREATE PROCEDURE t_Forma(IN p_larga TINYINT)
            BEGIN
                IF p_larga THEN
                    SELECT 'largo' AS Nome, 12.5 AS Valor, NOW() AS Quando, REPEAT('x', 300) AS Longo;
                ELSE
                    SELECT 7 AS Numero;
                END IF;
            END)"));
        db->createRoutine(QStringLiteral("t_Grava"), QStringLiteral(
            "CREATE PROCEDURE t_Grava(IN p_texto VARCHAR(100)) "
            "INSERT INTO t_registro (texto) VALUES (p_texto)"));
        db->createRoutine(QStringLiteral("t_Falha"), QStringLiteral(
            "CREATE PROCEDURE t_Falha() "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operação recusada pelo servidor'"));
        // A row is sent before the error, so the error arrives after a first result.
        db->createRoutine(QStringLiteral("t_LinhaEntaoFalha"), QStringLiteral(R"(
            CREATE PROCEDURE t_LinhaEntaoFalha()
            BEGIN
                SELECT 1 AS Linha;
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Falhou depois da linha';
            END)"));
        // The program's account, as distinct from the admin one used to build the fixtures.
        conn = std::make_unique<Connection>(db->app());
        conn->open();
    }

    // ---- parameters ----

    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as written") << QStringLiteral("Inteiro");
        QTest::newRow("lower case") << QStringLiteral("inteiro");
        QTest::newRow("upper case") << QStringLiteral("INTEIRO");
        QTest::newRow("mixed") << QStringLiteral("iNtEiRo");
    }
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, name);
        Call call(*conn, echoText());
        call.setInt(name, 42);
        const ResultData r = call.open();
        QCOMPARE(r.rows.size(), 1);
        // Column 1 is Inteiro in t_Eco's select list.
        QCOMPARE(r.rows[0][1].toLongLong(), 42);
    }

    void unknownNameIsRefused()
    {
        Call call(*conn, echoText());
        try {
            // "Txt" is not one of the statement's names, so setting it must throw instead of being
            // ignored.
            call.setString(QStringLiteral("Txt"), QStringLiteral("x"));
            QFAIL("an unknown parameter name was accepted");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Parâmetro 'Txt' não encontrado"));
        }
    }

    void namesInsideQuotesAndCommentsAreText()
    {
        // ':Nao' is inside single quotes, "a:b\":c" is inside double quotes with an escaped quote,
        // and :Comentario is inside a block comment; of the four, only :Sim is a parameter.
        Call call(*conn, QStringLiteral("SELECT ':Nao' AS A, \"a:b\\\":c\" AS B, :Sim AS C /* :Comentario */"));
        QCOMPARE(call.parameterNames(), QStringList{QStringLiteral("Sim")});
        // "sim" matches :Sim without regard to case.
        call.setString(QStringLiteral("sim"), QStringLiteral("ok"));
        const ResultData r = call.open();
        QCOMPARE(r.rows[0][0].toString(), QStringLiteral(":Nao"));
        QCOMPARE(r.rows[0][1].toString(), QStringLiteral("a:b\":c"));
        QCOMPARE(r.rows[0][2].toString(), QStringLiteral("ok"));
    }

    // Only Texto is set, so the other six parameters must reach the server as NULL and Nulos reads
    // 6.
    void unsetParametersArriveAsNull()
    {
        Call call(*conn, echoText());
        call.setString(QStringLiteral("Texto"), QStringLiteral("só o texto"));
        ResultSet set;
        call.openInto(set);
        QCOMPARE(set.field(QStringLiteral("Nulos")).asInteger(), 6);
        QVERIFY(set.field(QStringLiteral("Inteiro")).isNull());
        QVERIFY(set.field(QStringLiteral("Valor")).isNull());
        QVERIFY(set.field(QStringLiteral("Data")).isNull());

        Call none(*conn, echoText());
        // setNull under another case of the same name replaces the text just set, so all seven
        // arrive NULL.
        none.setString(QStringLiteral("Texto"), QStringLiteral("x")).setNull(QStringLiteral("texto"));
        none.openInto(set);
        QCOMPARE(set.field(QStringLiteral("Nulos")).asInteger(), 7);
    }

    // ---- values that travel both ways ----

    void textRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("cedilla and tilde") << QStringLiteral("Açúcar, pão e maçã: ÇÃO");
        QTest::newRow("quotes") << QStringLiteral("d'água \"aspas\" `crase`");
        QTest::newRow("backslashes") << QStringLiteral("C:\\caminho\\n\\0 \\' fim\\");
        QTest::newRow("sql-looking") << QStringLiteral("'); DROP TABLE t_registro; --");
        QTest::newRow("four-byte character") << QStringLiteral("caixa 🛒");
        // An empty string must reach the server as '' and not as NULL.
        QTest::newRow("empty stays empty") << QString(QLatin1String(""));
    }
    void textRoundTrips()
    {
        QFETCH(QString, text);
        ResultSet set;
        Call(*conn, echoText()).setString(QStringLiteral("Texto"), text).openInto(set);
        QVERIFY(!set.field(QStringLiteral("Texto")).isNull());
        QCOMPARE(set.field(QStringLiteral("Texto")).asString(), text);
        // Stored as UTF-8 on the server, not as mojibake that happens to read back.
        QCOMPARE(set.field(QStringLiteral("TextoHex")).asString(), QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    }

    void currencyRoundTripsExactly_data()
    {
        // raw counts units of 0.0001: -1 is -0.0001 and 1000 is 0.1000.
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("fifteen digits and four decimals") << Q_INT64_C(1234567890123456789) << QStringLiteral("123456789012345.6789");
        QTest::newRow("smallest negative") << Q_INT64_C(-1) << QStringLiteral("-0.0001");
        QTest::newRow("not exact in binary") << Q_INT64_C(1000) << QStringLiteral("0.1000");
        QTest::newRow("zero") << Q_INT64_C(0) << QStringLiteral("0.0000");
    }
    void currencyRoundTripsExactly()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, serverText);
        ResultSet set;
        Call(*conn, echoText()).setCurrency(QStringLiteral("Valor"), Currency::fromRaw(raw)).openInto(set);
        QCOMPARE(set.field(QStringLiteral("ValorTexto")).asString(), serverText);
        // A DECIMAL result column is typed as Currency and read back with no loss.
        QCOMPARE(set.columns()[set.columnIndex(QStringLiteral("Valor"))].type, FieldType::Currency);
        QCOMPARE(set.field(QStringLiteral("Valor")).asCurrency().raw(), raw);
    }

    void numbersRoundTrip()
    {
        ResultSet set;
        // The smallest 32-bit integer, a 64-bit value too large for a double to hold exactly, and
        // a double that is not exactly 0.3.
        Call(*conn, echoText())
            .setInt(QStringLiteral("Inteiro"), std::numeric_limits<qint32>::min())
            .setInt64(QStringLiteral("Grande"), Q_INT64_C(9007199254740993))
            .setDouble(QStringLiteral("Real"), 0.1 + 0.2)
            .openInto(set);
        QCOMPARE(set.field(QStringLiteral("Inteiro")).asInteger(), std::numeric_limits<qint32>::min());
        QCOMPARE(set.field(QStringLiteral("Grande")).asInt64(), Q_INT64_C(9007199254740993));
        QCOMPARE(set.field(QStringLiteral("Real")).asFloat(), 0.1 + 0.2); // bit for bit
    }

    void dateTimesRoundTrip_data()
    {
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<bool>("zeroAsNull");
        QTest::addColumn<QString>("serverText"); // empty: NULL on the server
        // A zero TDateTime goes as NULL when zeroAsNull is set, and otherwise as the date shown in
        // the last row.
        QTest::newRow("leap day afternoon") << TDateTime::encode(2024, 2, 29, 13, 45, 30) << true << QStringLiteral("2024-02-29 13:45:30");
        QTest::newRow("midnight") << TDateTime::encode(2023, 12, 31) << true << QStringLiteral("2023-12-31 00:00:00");
        QTest::newRow("zero date as NULL") << TDateTime() << true << QString();
        QTest::newRow("zero date kept") << TDateTime() << false << QStringLiteral("1899-12-30 00:00:00");
    }
    void dateTimesRoundTrip()
    {
        QFETCH(TDateTime, value);
        QFETCH(bool, zeroAsNull);
        QFETCH(QString, serverText);
        ResultSet set;
        Call(*conn, echoText()).setDateTime(QStringLiteral("Data"), value, zeroAsNull).openInto(set);
        const FieldRef data = set.field(QStringLiteral("Data"));
        QCOMPARE(data.isNull(), serverText.isEmpty());
        QCOMPARE(set.field(QStringLiteral("DataTexto")).asString(), serverText);
        // Compared by days, so a NULL reads back as the zero TDateTime.
        QCOMPARE(data.asDateTime().days(), value.days());
    }

    void booleansRoundTrip_data()
    {
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << true;
        QTest::newRow("false") << false;
    }
    void booleansRoundTrip()
    {
        QFETCH(bool, value);
        ResultSet set;
        Call(*conn, echoText()).setBool(QStringLiteral("Flag"), value).openInto(set);
        // TINYINT(1) is typed Boolean, while plain TINYINT is read as an integer.
        QCOMPARE(set.columns()[set.columnIndex(QStringLiteral("Flag"))].type, FieldType::Boolean);
        QVERIFY(!set.field(QStringLiteral("Flag")).isNull());
        QCOMPARE(set.field(QStringLiteral("Flag")).asBoolean(), value);
    }

    // ---- result types ----

    void columnTypesFollowTheMetadata_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("VARCHAR(50)") << "v" << FieldType::String << 50 << "abc";
        QTest::newRow("CHAR(3)") << "c" << FieldType::String << 3 << "xy";
        QTest::newRow("TEXT") << "t" << FieldType::String << 65535 << "texto longo";
        // The size is checked only for strings; asString() formats a boolean as "True" and dates
        // as day/month/year, with the time only for DATETIME.
        QTest::newRow("DECIMAL") << "d" << FieldType::Currency << 0 << "12.3456";
        QTest::newRow("FLOAT") << "f" << FieldType::Float << 0 << "0.1";
        QTest::newRow("DOUBLE") << "r" << FieldType::Float << 0 << "0.1";
        QTest::newRow("INT") << "i" << FieldType::Integer << 0 << "-7";
        QTest::newRow("BIGINT beyond double") << "bi" << FieldType::Integer << 0 << "9007199254740993";
        QTest::newRow("TINYINT(1)") << "b" << FieldType::Boolean << 0 << "True";
        QTest::newRow("TINYINT") << "ti" << FieldType::Integer << 0 << "5";
        QTest::newRow("DATETIME") << "dt" << FieldType::DateTime << 0 << "29/02/2024 13:45:30";
        QTest::newRow("DATE") << "da" << FieldType::DateTime << 0 << "01/03/2024";
    }
    void columnTypesFollowTheMetadata()
    {
        QFETCH(QString, column);
        QFETCH(FieldType, type);
        QFETCH(int, size);
        QFETCH(QString, text);
        ResultSet set;
        Call(*conn, QStringLiteral("CALL t_Tipos()")).openInto(set);
        // columnIndex() is negative for a missing column, so the check guards the indexing below.
        const int c = set.columnIndex(column);
        QVERIFY(c >= 0);
        QCOMPARE(set.columns()[c].type, type);
        if (type == FieldType::String)
            QCOMPARE(set.columns()[c].size, size);
        QCOMPARE(set.field(column).asString(), text);
    }

    void longTextIsReadWhole()
    {
        QString text;
        // 100000 characters, most of them non-ASCII, to force reading a value far larger than any
        // small buffer.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("ação%1").arg(i % 10);
        ResultSet set;
        Call(*conn, QStringLiteral("SELECT :T AS Longo")).setString(QStringLiteral("T"), text).openInto(set);
        QCOMPARE(set.field(QStringLiteral("Longo")).asString(), text);
    }

    // ---- one connection, many calls ----

    void backToBackCalls()
    {
        // The same cached statement twice, with different sizes of result.
        Call lista(*conn, QStringLiteral("CALL t_Lista(:N)"));
        // The same Call is run twice with 3 and 250 rows; neither result may carry rows over from
        // the other.
        QCOMPARE(lista.setInt(QStringLiteral("N"), 3).open().rows.size(), 3);
        QCOMPARE(lista.setInt(QStringLiteral("N"), 250).open().rows.size(), 250);
        // A new Call with the same text, named in lower case, must also work.
        QCOMPARE(Call(*conn, QStringLiteral("CALL t_Lista(:N)")).setInt(QStringLiteral("n"), 1).open().rows.size(), 1);

        // A procedure with two results: the first is returned, the second read and dropped.
        const ResultData duplo = Call(*conn, QStringLiteral("CALL t_Duplo()")).open();
        // Only the first result's two columns come back; the second result has three.
        QCOMPARE(duplo.columns.size(), 2);
        QCOMPARE(duplo.rows[0][0].toString(), QStringLiteral("primeiro"));
        // Rows discarded by exec() do not leave the connection out of step either.
        Call(*conn, QStringLiteral("CALL t_Lista(:N)")).setInt(QStringLiteral("N"), 500).exec();
        Call(*conn, QStringLiteral("CALL t_Duplo()")).exec();
        const ResultData again = Call(*conn, QStringLiteral("CALL t_Lista(:N)")).setInt(QStringLiteral("N"), 2).open();
        QCOMPARE(again.rows.size(), 2);
        QCOMPARE(again.rows[1][1].toString(), QStringLiteral("item 2"));

        // One cached statement whose result changes shape from run to run.
        Call forma(*conn, QStringLiteral("CALL t_Forma(:Larga)"));
        // Alternating the shape makes the columns be read again on each run: 4 or 1 column, the
        // last 300 characters or "7".
        for (const bool larga : {true, false, true}) {
            const ResultData r = forma.setBool(QStringLiteral("Larga"), larga).open();
            QCOMPARE(r.columns.size(), larga ? 4 : 1);
            QCOMPARE(r.columns[0].name, larga ? QStringLiteral("Nome") : QStringLiteral("Numero"));
            QCOMPARE(r.rows[0].last().toString().size(), larga ? 300 : 1);
        }
    }

    void serverErrorsReachTheCallerAndTheConnectionGoesOn()
    {
        try {
            // The SIGNAL comes back as a DbError carrying the server's message and SQLSTATE,
            // without marking the connection as lost.
            Call(*conn, QStringLiteral("CALL t_Falha()")).exec();
            QFAIL("the server's refusal was not reported");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Operação recusada pelo servidor"));
            QCOMPARE(e.sqlState(), QStringLiteral("45000"));
            QVERIFY(!e.connectionLost());
        }
        // An error after a first result must not pass for success with that result.
        ResultSet set;
        // A sentinel result loaded beforehand; the failed call must leave it untouched rather than
        // replace it with the row sent before the error.
        ResultData antes;
        antes.columns = {Column{QStringLiteral("Antes"), FieldType::String, 10}};
        antes.rows = {QVector<QVariant>{QStringLiteral("intacto")}};
        set.load(antes);
        QVERIFY_THROWS_EXCEPTION(DbError, Call(*conn, QStringLiteral("CALL t_LinhaEntaoFalha()")).openInto(set));
        QCOMPARE(set.field(QStringLiteral("Antes")).asString(), QStringLiteral("intacto"));
        // The connection stays usable after both errors.
        QCOMPARE(Call(*conn, QStringLiteral("CALL t_Lista(:N)")).setInt(QStringLiteral("N"), 4).open().rows.size(), 4);
    }

    // ---- transactions ----

    void committedTransactionIsKept()
    {
        const int before = registros();
        {
            TransactionGuard tx(*conn);
            Call(*conn, QStringLiteral("CALL t_Grava(:Texto)")).setString(QStringLiteral("texto"), QStringLiteral("um")).exec();
            Call(*conn, QStringLiteral("CALL t_Grava(:Texto)")).setString(QStringLiteral("texto"), QStringLiteral("dois")).exec();
            // The admin connection does not yet see the two uncommitted inserts.
            QCOMPARE(registros(), before); // not visible to others before the commit
            tx.commit();
        }
        // After commit and the end of the guard's scope, the connection is no longer in a
        // transaction.
        QVERIFY(!conn->inTransaction());
        QCOMPARE(registros(), before + 2);
    }

    void transactionLeftWithoutCommitIsRolledBack()
    {
        const int before = registros();
        try {
            TransactionGuard tx(*conn);
            Call(*conn, QStringLiteral("CALL t_Grava(:Texto)")).setString(QStringLiteral("texto"), QStringLiteral("três")).exec();
            // Throws before commit(), so the guard leaves its scope uncommitted and the insert of
            // "três" must be gone.
            Call(*conn, QStringLiteral("CALL t_Falha()")).exec();
            tx.commit();
        } catch (const DbError&) {
        }
        QVERIFY(!conn->inTransaction());
        QCOMPARE(registros(), before);
        // Back in automatic-commit mode.
        Call(*conn, QStringLiteral("CALL t_Grava(:Texto)")).setString(QStringLiteral("texto"), QStringLiteral("quatro")).exec();
        QCOMPARE(registros(), before + 1);
    }

    // ---- opening ----

    void failedOpenNamesTheServerNotThePassword_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("nothing listening") << "port";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("TLS required, server without TLS") << "tls";
    }
    void failedOpenNamesTheServerNotThePassword()
    {
        QFETCH(QString, what);
        ConnectionSettings s = db->app();
        // A marker password, so the test can check that no error message repeats it.
        const QString secret = QStringLiteral("s3nha-Secreta-xyz");
        s.password = secret;
        if (what == u"port") {
            // Port 0 makes the server pick a free port, which is closed again at once so nothing
            // listens on it.
            QTcpServer probe; // a port that was free a moment ago
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            s.port = probe.serverPort();
            probe.close();
            // The socket is cleared so the connection uses the host and port over TCP.
            s.socket.clear();
            s.host = QStringLiteral("127.0.0.1");
        } else if (what == u"tls") {
            // The right password with TLS turned on, so the failure can come only from TLS.
            s.password = db->app().password;
            s.ssl = true;
            s.socket.clear();
        }
        Connection c(s);
        try {
            c.open();
            QFAIL("the connection opened");
        } catch (const DbError& e) {
            // The message must name the server through the settings' describe() while leaving out
            // the password.
            QVERIFY2(e.message().contains(s.describe()), qPrintable(e.message()));
            QVERIFY(!e.message().contains(secret));
            QVERIFY(!c.isOpen());
        }
    }
};

// A test main that needs no GUI application, since these tests open no windows.
QTEST_GUILESS_MAIN(TstCall)
#include "tst_Call.moc"
