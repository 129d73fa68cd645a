// 48-column text helpers of the printed documents.
#include "platform/Currency.h"
#include "pos/ReceiptLayout.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>

class TestReceiptLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void centred_data();
    void centred();
    void columns_data();
    void columns();
    void money_data();
    void money();
    void moneyCurrency_data();
    void moneyCurrency();
    void documentHeader();
};

void TestReceiptLayout::centred_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("even gap") << "AB" << QString(23, ' ') + "AB" + QString(23, ' ');
    QTest::newRow("odd gap rounds the front down")
        << "ABC" << QString(22, ' ') + "ABC" + QString(23, ' ');
    QTest::newRow("empty") << "" << QString(48, ' ');
    QTest::newRow("exactly 48") << QString(48, 'x') << QString(48, 'x');
    QTest::newRow("longer is cut to the first 48") << QString(48, 'a') + "bbbb" << QString(48, 'a');
    QTest::newRow("accented letters count once")
        << "Controle Nº: 12" << QString(16, ' ') + "Controle Nº: 12" + QString(17, ' ');
}

void TestReceiptLayout::centred() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReceiptLayout::centred(text), expected);
    QCOMPARE(ReceiptLayout::centred(text).size(), 48);
}

void TestReceiptLayout::columns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::newRow("filled") << "QTD" << 6 << "QTD   "
                            << "   QTD";
    QTest::newRow("exact") << "UN" << 2 << "UN"
                           << "UN";
    QTest::newRow("cut keeps the first characters") << "7891000100103999" << 15 << "789100010010399"
                                                    << "789100010010399";
    QTest::newRow("description cut to 21")
        << "BISCOITO RECHEADO CHOCOLATE 140G" << 21 << "BISCOITO RECHEADO CHO"
        << "BISCOITO RECHEADO CHO";
}

void TestReceiptLayout::columns() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QCOMPARE(ReceiptLayout::padRight(text, width), right);
    QCOMPARE(ReceiptLayout::padLeft(text, width), left);
}

void TestReceiptLayout::money_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands point") << 1234.5 << "1.234,50";
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("below one") << 0.5 << "0,50";
    QTest::newRow("hundreds") << 100.0 << "100,00";
    QTest::newRow("millions") << 1234567.891 << "1.234.567,89";
    QTest::newRow("negative") << -20.0 << "-20,00";
    QTest::newRow("negative thousands") << -1500.0 << "-1.500,00";
    QTest::newRow("half rounds away from zero") << 1.005 << "1,01";
    QTest::newRow("carry into thousands") << 999.995 << "1.000,00";
    QTest::newRow("negative rounding to zero has no sign") << -0.001 << "0,00";
}

void TestReceiptLayout::money() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(ReceiptLayout::money(value), expected);
}

void TestReceiptLayout::moneyCurrency_data() {
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234,5") << qint64(12345000) << "1.234,50";
    QTest::newRow("half a cent up") << qint64(12350) << "1,24";
    QTest::newRow("negative") << qint64(-200000) << "-20,00";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922.337.203.685.477,58";
}

void TestReceiptLayout::moneyCurrency() {
    QFETCH(qint64, raw);
    QFETCH(QString, expected);
    QCOMPARE(ReceiptLayout::money(Currency::fromRaw(raw)), expected);
}

void TestReceiptLayout::documentHeader() {
    const QString longName = QStringLiteral("SUPERMERCADO E PADARIA IRMÃOS FERREIRA DA SILVA LTDA");
    const QStringList h =
        ReceiptLayout::documentHeader(longName, QStringLiteral("RUA DAS FLORES"),
                                      QStringLiteral("120"), QStringLiteral("12345678000195"));
    QCOMPARE(h.size(), 7);
    QCOMPARE(h.mid(0, 3), (QStringList{"", "", "</zera>"}));
    QCOMPARE(h.at(3), longName.left(48));
    QCOMPARE(h.at(4), QString(14, ' ') + "RUA DAS FLORES, 120" + QString(15, ' '));
    QCOMPARE(h.at(5), QString(14, ' ') + "CNPJ:12345678000195" + QString(15, ' '));
    QCOMPARE(h.at(6), QStringLiteral("</linha_simples>"));
    QCOMPARE(ReceiptLayout::dateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))),
             QStringLiteral("05/03/2024 09:07:03"));
}

QTEST_GUILESS_MAIN(TestReceiptLayout)
#include "tst_ReceiptLayout.moc"
