// In-memory result sets loaded from real calls, their Delphi-style field reads, and the grid
// model that shows them.

#include "data/Call.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/ResultSetModel.h"
#include "support/TestDatabase.h"

#include <QTableView>
#include <QtTest>

#include <memory>

class TstResultSet : public QObject {
    Q_OBJECT

    std::unique_ptr<Connection> conn;

    void load(ResultSet& set, const QString& callText) { Call(*conn, callText).openInto(set); }

private slots:
    void initTestCase()
    {
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(QStringLiteral(
            "CREATE TABLE t_pessoa (Codigo INT PRIMARY KEY, Nome VARCHAR(60), Saldo DECIMAL(19,4), "
            "Nascimento DATETIME, Ativo TINYINT(1))"));
        db.adminExec(QStringLiteral(
            "INSERT INTO t_pessoa VALUES "
            "(1, 'Bruno', 1234.5, '1990-05-17 00:00:00', 1),"
            "(2, 'ANA MARIA', -0.25, '1899-12-30 00:00:00', 0),"
            "(3, 'Conceição', 0, NULL, 1),"
            "(4, 'ana paula', 1000000, '2001-01-01 08:30:00', NULL)"));
        db.createRoutine(QStringLiteral("t_Pessoas"), QStringLiteral(
            "CREATE PROCEDURE t_Pessoas() SELECT * FROM t_pessoa ORDER BY Codigo"));
        db.createRoutine(QStringLiteral("t_Nenhuma"), QStringLiteral(
            "CREATE PROCEDURE t_Nenhuma() SELECT * FROM t_pessoa WHERE Codigo < 0"));
        db.createRoutine(QStringLiteral("t_Outra"), QStringLiteral(
            "CREATE PROCEDURE t_Outra() SELECT 'x' AS Letra, 2.5e0 AS Peso"));
        db.createRoutine(QStringLiteral("t_Recusa"), QStringLiteral(
            "CREATE PROCEDURE t_Recusa() SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'não'"));
        conn = std::make_unique<Connection>(db.app());
        conn->open();
    }

    void loadReplacesColumnsAndRowsAndStandsOnTheFirstRow()
    {
        ResultSet set(QStringLiteral("CdsTeste"));
        QVERIFY(!set.isOpen());
        load(set, QStringLiteral("CALL t_Pessoas()"));
        QVERIFY(set.isOpen());
        QCOMPARE(set.rowCount(), 4);
        QCOMPARE(set.currentRow(), 0);
        set.last();
        QCOMPARE(set.field(QStringLiteral("nome")).asString(), QStringLiteral("ana paula"));

        load(set, QStringLiteral("CALL t_Outra()"));
        QCOMPARE(set.columnCount(), 2);
        QCOMPARE(set.rowCount(), 1);
        QCOMPARE(set.currentRow(), 0);
        QCOMPARE(set.field(QStringLiteral("LETRA")).asString(), QStringLiteral("x"));
        QCOMPARE(set.field(QStringLiteral("Peso")).asFloat(), 2.5);
        try {
            set.field(QStringLiteral("Nome"));
            QFAIL("a column of the previous load is still there");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Campo 'Nome' não encontrado"));
        }
    }

    void emptyLoadReadsEmptyTextAndZero()
    {
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        load(set, QStringLiteral("CALL t_Nenhuma()"));
        QVERIFY(set.isOpen());
        QVERIFY(set.isEmpty());
        QVERIFY(set.eof());
        QCOMPARE(set.currentRow(), -1);
        QCOMPARE(set.columnCount(), 5);
        QCOMPARE(set.field(QStringLiteral("Nome")).asString(), QString());
        QCOMPARE(set.field(QStringLiteral("Codigo")).asInteger(), 0);
        QCOMPARE(set.field(QStringLiteral("Saldo")).asCurrency(), Currency());
        QCOMPARE(set.field(QStringLiteral("Nascimento")).asDateTime(), TDateTime());
        QCOMPARE(set.field(QStringLiteral("Ativo")).asBoolean(), false);
        QVERIFY(!set.next());
    }

    void failedLoadLeavesTheSetAsItWas()
    {
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        set.setCurrentRow(2);
        QVERIFY_THROWS_EXCEPTION(DbError, load(set, QStringLiteral("CALL t_Recusa()")));
        QCOMPARE(set.rowCount(), 4);
        QCOMPARE(set.currentRow(), 2);
    }

    void walkingVisitsEveryRowOnce()
    {
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        QList<int> seen;
        for (set.first(); !set.eof(); set.next())
            seen << set.field(QStringLiteral("Codigo")).asInteger();
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4}));
        QVERIFY(set.prior());
        QCOMPARE(set.field(QStringLiteral("Codigo")).asInteger(), 3);
    }

    void locatePrefixIgnoresCase_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("codigo"); // 0: not found, the set stays where it was
        QTest::newRow("lower case finds upper case") << "ana" << 2;
        QTest::newRow("upper case finds lower case") << "ANA P" << 4;
        QTest::newRow("accented letters fold too") << "CONCEIÇ" << 3;
        QTest::newRow("empty text takes the first row") << "" << 1;
        QTest::newRow("no match") << "Zé" << 0;
    }
    void locatePrefixIgnoresCase()
    {
        QFETCH(QString, prefix);
        QFETCH(int, codigo);
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        set.last();
        QCOMPARE(set.locatePrefix(QStringLiteral("Nome"), prefix), codigo != 0);
        QCOMPARE(set.field(QStringLiteral("Codigo")).asInteger(), codigo ? codigo : 4);
    }

    void locateByValue()
    {
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        QVERIFY(set.locate(QStringLiteral("Saldo"), QVariant::fromValue(Currency::fromRaw(-2500))));
        QCOMPARE(set.field(QStringLiteral("Codigo")).asInteger(), 2);
        QVERIFY(set.locate(QStringLiteral("codigo"), 3));
        QCOMPARE(set.field(QStringLiteral("Nome")).asString(), QStringLiteral("Conceição"));
        QVERIFY(!set.locate(QStringLiteral("Nome"), QStringLiteral("bruno"))); // exact compare
        QCOMPARE(set.currentRow(), 2);
    }

    void fieldReads_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<double>("asFloat");
        QTest::addColumn<bool>("asBoolean");
        QTest::newRow("money without trailing zeros") << 1 << "Saldo" << "1234.5" << 1234.5 << true;
        QTest::newRow("negative money") << 2 << "Saldo" << "-0.25" << -0.25 << true;
        QTest::newRow("zero money") << 3 << "Saldo" << "0" << 0.0 << false;
        QTest::newRow("date at midnight") << 1 << "Nascimento" << "17/05/1990" << 33010.0 << true;
        QTest::newRow("zero date") << 2 << "Nascimento" << "30/12/1899" << 0.0 << false;
        QTest::newRow("NULL date") << 3 << "Nascimento" << "" << 0.0 << false;
        QTest::newRow("date and time") << 4 << "Nascimento" << "01/01/2001 08:30:00" << 36892.0 + 8.5 / 24 << true;
        QTest::newRow("boolean false") << 2 << "Ativo" << "False" << 0.0 << false;
        QTest::newRow("NULL boolean") << 4 << "Ativo" << "" << 0.0 << false;
        QTest::newRow("integer") << 4 << "Codigo" << "4" << 4.0 << true;
    }
    void fieldReads()
    {
        QFETCH(int, codigo);
        QFETCH(QString, column);
        QFETCH(QString, asString);
        QFETCH(double, asFloat);
        QFETCH(bool, asBoolean);
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        QVERIFY(set.locate(QStringLiteral("Codigo"), codigo));
        const FieldRef f = set.field(column);
        QCOMPARE(f.asString(), asString);
        QCOMPARE(f.asFloat(), asFloat);
        QCOMPARE(f.asBoolean(), asBoolean);
    }

    void textConversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asBoolean");
        QTest::addColumn<qint64>("currencyRaw"); // -1: refused
        QTest::newRow("S") << "S" << true << Q_INT64_C(-1);
        QTest::newRow("true") << "true" << true << Q_INT64_C(-1);
        QTest::newRow("1") << "1" << true << Q_INT64_C(10000);
        QTest::newRow("0") << "0" << false << Q_INT64_C(0);
        QTest::newRow("N") << "N" << false << Q_INT64_C(-1);
        QTest::newRow("decimal text") << "12.3456" << false << Q_INT64_C(123456);
    }
    void textConversions()
    {
        QFETCH(QString, text);
        QFETCH(bool, asBoolean);
        QFETCH(qint64, currencyRaw);
        const FieldRef f(FieldType::String, text);
        QCOMPARE(f.asBoolean(), asBoolean);
        if (currencyRaw < 0)
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.asCurrency());
        else
            QCOMPARE(f.asCurrency().raw(), currencyRaw);
        if (text == u"S")
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.asInteger());
    }

    // ---- the grid model ----

    void gridFollowsLoadsAndShowsBrazilianFormats()
    {
        ResultSet set;
        ResultSetModel model(&set);
        model.setColumns({{QStringLiteral("Nome"), QStringLiteral("Nome")},
                          {QStringLiteral("Saldo"), QStringLiteral("Saldo (R$)"), ResultSetModel::Format::Money},
                          {QStringLiteral("Nascimento"), QStringLiteral("Nascimento"), ResultSetModel::Format::Date},
                          {QStringLiteral("Ativo"), QStringLiteral("Ativo")}});
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        load(set, QStringLiteral("CALL t_Pessoas()"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Saldo (R$)"));
        auto cell = [&](int r, int c) { return model.index(r, c).data().toString(); };
        QCOMPARE(cell(0, 1), QStringLiteral("1.234,50"));
        QCOMPARE(cell(1, 1), QStringLiteral("-0,25"));
        QCOMPARE(cell(3, 1), QStringLiteral("1.000.000,00"));
        QCOMPARE(cell(0, 2), QStringLiteral("17/05/1990"));
        QCOMPARE(cell(1, 2), QString()); // the zero date shows empty
        QCOMPARE(cell(0, 3), QStringLiteral("Sim"));
        QCOMPARE(cell(1, 3), QStringLiteral("Não"));
        QVERIFY(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

        load(set, QStringLiteral("CALL t_Outra()")); // the listed fields are gone: empty cells
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(cell(0, 0), QString());

        model.setColumns({});
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Letra"));
        QCOMPARE(cell(0, 1), QStringLiteral("2,5"));
    }

    void clickInTheGridMovesTheSetAndBack()
    {
        ResultSet set;
        load(set, QStringLiteral("CALL t_Pessoas()"));
        ResultSetModel model(&set);
        QTableView view;
        model.bindView(&view);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.currentIndex().row(), 0);

        const QRect third = view.visualRect(model.index(2, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(set.currentRow(), 2);
        QCOMPARE(set.field(QStringLiteral("Nome")).asString(), QStringLiteral("Conceição"));

        set.locatePrefix(QStringLiteral("Nome"), QStringLiteral("ana p"));
        QCOMPARE(view.currentIndex().row(), 3);

        load(set, QStringLiteral("CALL t_Pessoas()")); // a reload stands on the first row again
        QCOMPARE(set.currentRow(), 0);
        QCOMPARE(view.currentIndex().row(), 0);
    }
};

QTEST_MAIN(TstResultSet)
#include "tst_ResultSet.moc"
