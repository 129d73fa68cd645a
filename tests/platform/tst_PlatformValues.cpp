// Money, dates, regional formatting and parsing, document check digits, version text.
#include "platform/Currency.h"
#include "platform/Regional.h"
#include "platform/TDateTime.h"
#include "platform/Validators.h"
#include "platform/Version.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

Q_DECLARE_METATYPE(TDateTime)

class TestPlatformValues : public QObject {
    Q_OBJECT

private slots:
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyFromDoubleOutOfRange();
    void currencyText_data();
    void currencyText();

    void dateTimeConversions();

    void formatNumbers_data();
    void formatNumbers();
    void floatToStrGeneral_data();
    void floatToStrGeneral();
    void formatMoney_data();
    void formatMoney();
    void formatarNumero_data();
    void formatarNumero();

    void parseFloat_data();
    void parseFloat();
    void parseInt_data();
    void parseInt();
    void parseCurr_data();
    void parseCurr();
    void parseDates_data();
    void parseDates();
    void writeDates();

    void documents_data();
    void documents();

    void version_data();
    void version();
    void compiledVersion();
};

// ---- money ----------------------------------------------------------------------------------

void TestPlatformValues::currencyFromDouble_data()
{
    // Currency keeps an amount as a whole number of ten-thousandths, so raw is value × 10000. For
    // example, 1234.5 gives 12345000 and -80 gives -800000.
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");
    // These rows expect exact halves to go to the even neighbour. So 0.00125 × 10000 = 12.5 yields
    // 12, 0.00135 yields 14, and the negative ties mirror them at -12 and -14.
    QTest::newRow("tie 12.5 to even 12") << 0.00125 << qint64(12);
    QTest::newRow("tie 13.5 to even 14") << 0.00135 << qint64(14);
    QTest::newRow("tie 2.5 to even 2") << 0.00025 << qint64(2);
    QTest::newRow("tie 0.5 to even 0") << 0.00005 << qint64(0);
    QTest::newRow("negative tie -12.5 to -12") << -0.00125 << qint64(-12);
    QTest::newRow("negative tie -13.5 to -14") << -0.00135 << qint64(-14);
    QTest::newRow("above half rounds up") << 1.23456 << qint64(12346);
    // In binary, 0.1 + 0.2 is 0.30000000000000004. Times 10000 it is a hair above 3000, and this
    // row expects the noise to vanish into exactly 3000.
    QTest::newRow("binary noise 0.1+0.2") << 0.1 + 0.2 << qint64(3000);
    QTest::newRow("plain amount") << 1234.5 << qint64(12345000);
    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("negative amount") << -80.0 << qint64(-800000);
}

void TestPlatformValues::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(Currency::fromDouble(value).raw(), raw);
}

void TestPlatformValues::currencyFromDoubleOutOfRange()
{
    // 1e16 × 10000 = 1e20, which is beyond qint64's maximum of about 9.22e18, so it must throw
    // rather than wrap. NaN has no integer value at all and throws the same exception.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Currency::fromDouble(1e16));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()));
}

void TestPlatformValues::currencyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("decimalText");
    // The decimal text has up to four decimals after a point. This row keeps all 19 digits
    // exactly, which a double could not hold, so parse must work on the digits themselves.
    QTest::newRow("largest used exactly") << "123456789012345.6789" << true
                                          << qint64(1234567890123456789) << "123456789012345.6789";
    QTest::newRow("negative half") << "-0.5" << true << qint64(-5000) << "-0.5000";
    QTest::newRow("integer") << "12" << true << qint64(120000) << "12.0000";
    QTest::newRow("fifth decimal 5 rounds up") << "0.00005" << true << qint64(1) << "0.0001";
    QTest::newRow("fifth decimal 4 drops") << "0.00004" << true << qint64(0) << "0.0000";
    // qint64's maximum, 9223372036854775807, read as ten-thousandths is exactly
    // 922337203685477.5807. One more in the last place (the next row) must be rejected, not
    // wrapped.
    QTest::newRow("max int64") << "922337203685477.5807" << true
                               << std::numeric_limits<qint64>::max() << "922337203685477.5807";
    QTest::newRow("overflow") << "922337203685477.5808" << false << qint64(0) << "";
    // This text form uses a point as its decimal mark. The regional comma is rejected here, unlike
    // in tryStrToCurr further down.
    QTest::newRow("comma is not the server's") << "1,5" << false << qint64(0) << "";
    QTest::newRow("empty") << "" << false << qint64(0) << "";
    QTest::newRow("two points") << "1.2.3" << false << qint64(0) << "";
}

void TestPlatformValues::currencyText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    QFETCH(QString, decimalText);
    Currency c;
    // parse reports failure through its bool, while fromDecimalText must throw on the same text.
    // This way both entry points agree on what is invalid.
    QCOMPARE(Currency::parse(text, &c), ok);
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Currency::fromDecimalText(text));
        return;
    }
    QCOMPARE(c.raw(), raw);
    QCOMPARE(c.toDecimalText(), decimalText);
    // Writing the value as text and reading it back must give an equal Currency, so toDecimalText
    // loses no digit.
    QCOMPARE(Currency::fromDecimalText(c.toDecimalText()), c);
}

// ---- dates ----------------------------------------------------------------------------------

void TestPlatformValues::dateTimeConversions()
{
    // The zero date is 1899-12-30 00:00 and means "no date".
    const TDateTime zero;
    // A default-constructed TDateTime counts zero days, and day zero is 1899-12-30.
    QVERIFY(zero.isZero());
    QCOMPARE(zero.date(), QDate(1899, 12, 30));
    QCOMPARE(zero.toQDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // fromDate and fromQDateTime map a null QDate or QDateTime to that same zero. So "no date" and
    // the day 1899-12-30 cannot be told apart.
    QVERIFY(TDateTime::fromDate(QDate(1899, 12, 30)).isZero());
    QVERIFY(TDateTime::fromQDateTime(QDateTime()).isZero());
    QVERIFY(TDateTime::fromDate(QDate()).isZero());

    // A date with time: whole days plus the fraction of the day.
    const TDateTime t = TDateTime::encode(2024, 2, 29, 13, 45, 30);
    // days() is a double: whole days since 1899-12-30 plus the fraction of the day. 2024-01-01 is
    // day 45292; adding January's 31 days and 28 more gives 45351. Then 13:45:30 is 49530 s, and
    // 49530 / 86400 ≈ 0.5733.
    QCOMPARE(t.days(), 45351.0 + (13 * 3600 + 45 * 60 + 30) / 86400.0);
    QCOMPARE(t.date(), QDate(2024, 2, 29));
    QCOMPARE(t.time(), QTime(13, 45, 30));
    // dateOnly drops the fraction and keeps only the whole day number.
    QCOMPARE(t.dateOnly().days(), 45351.0);
    QCOMPARE(t.toQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
    // The trip through QDateTime must reproduce the same double, not merely the same second.
    QCOMPARE(TDateTime::fromQDateTime(t.toQDateTime()), t);

    // Millisecond round trip over a range of moments.
    for (qint64 ms : {qint64(1), qint64(999), qint64(43200000), qint64(86399999)}) {
        // 1 and 999 ms probe the sub-second edges, 43200000 is noon and 86399999 is the last
        // millisecond of the day. Each must survive the day fraction without drifting by a
        // millisecond.
        const QDateTime dt(QDate(2031, 7, 15), QTime::fromMSecsSinceStartOfDay(int(ms)));
        QCOMPARE(TDateTime::fromQDateTime(dt).toQDateTime(), dt);
    }

    // Before the epoch the fraction counts away from zero.
    const TDateTime before = TDateTime::encode(1899, 12, 29, 6, 0);
    // The day before the epoch is -1, and six hours is 0.25 of a day. That quarter is added away
    // from zero, giving -1.25 rather than -1 + 0.25 = -0.75.
    QCOMPARE(before.days(), -1.25);
    QCOMPARE(before.toQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));

    // A fraction within half a millisecond of midnight belongs to the next day.
    QCOMPARE(TDateTime(45351.9999999999).toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

// ---- formatting -----------------------------------------------------------------------------

void TestPlatformValues::formatNumbers_data()
{
    // The expected strings use a point for thousands and a comma for decimals. These rows expect
    // the value first reduced to 15 significant digits, then rounded half away from zero.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("#,##0.00 thousands") << "#,##0.00" << 1234.5 << "1.234,50";
    QTest::newRow("#,##0.00 zero") << "#,##0.00" << 0.0 << "0,00";
    QTest::newRow("#,##0.00 negative rounds away") << "#,##0.00" << -1234.567 << "-1.234,57";
    QTest::newRow("#,##0.00 million") << "#,##0.00" << 1e6 << "1.000.000,00";
    QTest::newRow("#,##0.00 half cent up") << "#,##0.00" << 0.005 << "0,01";
    // 1.005 is stored as 1.00499999999999989…. Read to 15 significant digits it is an exact half,
    // so it rounds up to 1,01; 2.675 on a later row behaves the same.
    QTest::newRow("#,##0.00 1.005 via 15 digits") << "#,##0.00" << 1.005 << "1,01";
    // 999.995 rounds to 1000.00, and the carry opens a new thousands group.
    QTest::newRow("#,##0.00 carry into thousands") << "#,##0.00" << 999.995 << "1.000,00";
    // -0.004 rounds to zero, and the sign is dropped instead of showing -0,00.
    QTest::newRow("#,##0.00 tiny negative has no sign") << "#,##0.00" << -0.004 << "0,00";
    // 123456789012.345 has exactly 15 significant digits, so its last 5 is kept and rounds ,345 up
    // to ,35.
    QTest::newRow("#,##0.00 15 significant digits") << "#,##0.00" << 123456789012.345
                                                    << "123.456.789.012,35";
    // A comma anywhere in the integer part turns on grouping by threes. So #,0.00 and #,###,##0.00
    // write the same as #,##0.00.
    QTest::newRow("#,0.00 same as #,##0.00") << "#,0.00" << 1234.5 << "1.234,50";
    QTest::newRow("#,###,##0.00 receipt") << "#,###,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("#,###,##0.00 negative") << "#,###,##0.00" << -20.0 << "-20,00";
    QTest::newRow("0.00 no thousands") << "0.00" << 1234.5 << "1234,50";
    QTest::newRow("0.00 2.675") << "0.00" << 2.675 << "2,68";
    QTest::newRow("0 half away from zero") << "0" << 2.5 << "3";
    // -0.5 rounds away from zero to -1, not to the even 0 that Currency::fromDouble would give.
    QTest::newRow("0 negative half") << "0" << -0.5 << "-1";
    QTest::newRow("#,##0 integer") << "#,##0" << 1234567.0 << "1.234.567";
    QTest::newRow("#,##0 below half") << "#,##0" << 0.4 << "0";
    // Characters that are not placeholders, here "R$ ", are copied as they are.
    QTest::newRow("literal prefix") << "R$ #,##0.00" << 12.3 << "R$ 12,30";
    // An empty pattern falls back to the general form that floatToStrGeneral checks.
    QTest::newRow("empty pattern is general") << "" << 12.5 << "12,5";
    QTest::newRow("%2.2n") << "%2.2n" << 1234.5 << "1.234,50";
    QTest::newRow("%2.2n zero") << "%2.2n" << 0.0 << "0,00";
    QTest::newRow("%2.2n negative") << "%2.2n" << -1234567.125 << "-1.234.567,13";
}

void TestPlatformValues::formatNumbers()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // "%2.2n" is a format-string style rather than a picture, so it goes to formatNumber2n. Its
    // rows show grouping with two decimals, the same as #,##0.00.
    if (pattern == u"%2.2n")
        QCOMPARE(formatNumber2n(value), expected);
    else
        QCOMPARE(formatFloat(pattern, value), expected);
}

void TestPlatformValues::floatToStrGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // floatToStr writes at most 15 significant digits with a decimal comma. It adds no grouping
    // and drops trailing zeros, so 150.0 writes as 150.
    QTest::newRow("twelve fifty") << 12.5 << "12,5";
    QTest::newRow("whole") << 150.0 << "150";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -3.25 << "-3,25";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0,3";
    // 1/3 shows fifteen 3s, and 2/3 on the next row rounds its fifteenth digit to 7.
    QTest::newRow("a third, 15 digits") << 1.0 / 3.0 << "0,333333333333333";
    QTest::newRow("two thirds rounds") << 2.0 / 3.0 << "0,666666666666667";
    QTest::newRow("no thousands separator") << 1234567.8 << "1234567,8";
    // Fixed notation holds while the integer part fits in 15 digits. 1e15 needs 16 and switches to
    // mantissa, E and exponent, with no plus sign or leading zeros in the exponent.
    QTest::newRow("15 integer digits fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("16 digits exponent") << 1e15 << "1E15";
    // Small values stay fixed down to 1e-4 and switch to the exponent form at 1e-5.
    QTest::newRow("small fixed") << 1e-4 << "0,0001";
    QTest::newRow("smaller exponent") << 1e-5 << "1E-5";
    QTest::newRow("exponent with decimals") << -1.5e-7 << "-1,5E-7";
}

void TestPlatformValues::floatToStrGeneral()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(floatToStr(value), expected);
}

void TestPlatformValues::formatMoney_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("expected");
    // raw 50 is 0.0050, exactly half a cent, so it rounds away from zero to 0,01 and -0,01. raw 49
    // drops to 0,00.
    QTest::newRow("thousands") << "#,##0.00" << qint64(12345000) << "1.234,50";
    QTest::newRow("half cent up") << "#,##0.00" << qint64(50) << "0,01";
    QTest::newRow("negative half cent") << "#,##0.00" << qint64(-50) << "-0,01";
    QTest::newRow("below half cent") << "#,##0.00" << qint64(49) << "0,00";
    // The largest raw value still formats digit for digit: 922337203685477.5807 rounds its ,5807
    // to ,58, with no floating-point loss.
    QTest::newRow("largest") << "#,##0.00" << std::numeric_limits<qint64>::max()
                             << "922.337.203.685.477,58";
    QTest::newRow("general") << "" << qint64(125000) << "12,5";
    // The general form keeps as many of the four decimals as are needed, so -10001 writes as
    // -1,0001.
    QTest::newRow("general four decimals") << "" << qint64(-10001) << "-1,0001";
}

void TestPlatformValues::formatMoney()
{
    QFETCH(QString, pattern);
    QFETCH(qint64, raw);
    QFETCH(QString, expected);
    const Currency c = Currency::fromRaw(raw);
    // An empty pattern selects currToStr, the general form; any other pattern goes through
    // formatCurr.
    QCOMPARE(pattern.isEmpty() ? currToStr(c) : formatCurr(pattern, c), expected);
}

void TestPlatformValues::formatarNumero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "" = not a number
    // formatarNumero rewrites number text with grouping and two decimals, or returns an empty
    // optional for non-numbers. Its own output ("1.500,00") comes back unchanged, and "12,345"
    // rounds to 12,35.
    QTest::newRow("plain integer") << "1500" << "1.500,00";
    QTest::newRow("already formatted stays") << "1.500,00" << "1.500,00";
    QTest::newRow("zero") << "0" << "0,00";
    QTest::newRow("three decimals") << "12,345" << "12,35";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPlatformValues::formatarNumero()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The leading :: reaches the free function, which this test slot of the same name would
    // otherwise hide.
    const auto r = ::formatarNumero(text);
    QCOMPARE(r.has_value(), !expected.isEmpty());
    if (r)
        QCOMPARE(*r, expected);
}

// ---- parsing --------------------------------------------------------------------------------

void TestPlatformValues::parseFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Parsing uses the decimal comma. These rows accept blanks around the text, one sign, an empty
    // integer or fraction part, and an E or e exponent.
    QTest::newRow("decimal comma") << "12,5" << true << 12.5;
    QTest::newRow("blanks around") << " 12,5 " << true << 12.5;
    QTest::newRow("negative integer") << "-3" << true << -3.0;
    QTest::newRow("plus sign") << "+3,25" << true << 3.25;
    QTest::newRow("leading comma") << ",5" << true << 0.5;
    QTest::newRow("trailing comma") << "5," << true << 5.0;
    QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
    QTest::newRow("negative exponent") << "1e-2" << true << 0.01;
    // A point is neither the decimal mark nor an accepted thousands separator, so both "12.5" and
    // "1.234,50" fail.
    QTest::newRow("decimal point is not ours") << "12.5" << false << 0.0;
    QTest::newRow("thousands separator") << "1.234,50" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("exponent only") << "E5" << false << 0.0;
    QTest::newRow("double sign") << "--1" << false << 0.0;
    // 1e400 is outside the double range and is reported as a failure rather than as infinity.
    QTest::newRow("overflow") << "1e400" << false << 0.0;
}

void TestPlatformValues::parseFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // -1 matches no expected value, so a successful call that did not write v would be caught.
    double v = -1;
    // All three forms must agree. On success, strToFloat returns the same value. On failure,
    // strToFloatDef returns its fallback and strToFloat throws invalid_argument with the input
    // quoted in a Portuguese message.
    QCOMPARE(tryStrToFloat(text, &v), ok);
    if (ok) {
        QCOMPARE(v, value);
        QCOMPARE(strToFloat(text), value);
        return;
    }
    QCOMPARE(strToFloatDef(text, 7.0), 7.0);
    try {
        strToFloat(text);
        QFAIL("no exception");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
    }
}

void TestPlatformValues::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    // int's full range parses, and one past either end (the next rows) fails instead of wrapping.
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("blanks and sign") << " -7 " << true << -7;
    QTest::newRow("plus") << "+8" << true << 8;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // The minimum is written as a long long and narrowed, since 2147483648 alone does not fit in
    // an int.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("above max") << "2147483648" << false << 0;
    QTest::newRow("below min") << "-2147483649" << false << 0;
    QTest::newRow("decimal") << "1,5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letter") << "x" << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
}

void TestPlatformValues::parseInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int v = -1;
    QCOMPARE(tryStrToInt(text, &v), ok);
    if (ok) {
        QCOMPARE(v, value);
        QCOMPARE(strToInt(text), value);
        // strToInt64 must accept every text that strToInt accepts, with the same value.
        QCOMPARE(strToInt64(text), qint64(value));
        return;
    }
    QCOMPARE(strToIntDef(text, 0), 0);
    try {
        strToInt(text);
        QFAIL("no exception");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    }
}

void TestPlatformValues::parseCurr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    // Currency text here follows strToFloat's regional rules but keeps four decimals. 1234,5678 is
    // raw 12345678, a fifth decimal 5 rounds to raw 1, and 1E2 is 100, which is raw 1000000.
    QTest::newRow("four decimals exact") << "1234,5678" << true << qint64(12345678);
    QTest::newRow("fifth decimal rounds") << "0,00005" << true << qint64(1);
    QTest::newRow("negative") << "-0,5" << true << qint64(-5000);
    QTest::newRow("exponent") << "1E2" << true << qint64(1000000);
    QTest::newRow("point") << "1.5" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void TestPlatformValues::parseCurr()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    Currency c;
    QCOMPARE(tryStrToCurr(text, &c), ok);
    if (ok) {
        QCOMPARE(c.raw(), raw);
        QCOMPARE(strToCurr(text).raw(), raw);
        return;
    }
    try {
        strToCurr(text);
        QFAIL("no exception");
    } catch (const std::invalid_argument& e) {
        // The failure message is the same one strToFloat uses.
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
    }
}

void TestPlatformValues::parseDates_data()
{
    QTest::addColumn<bool>("withTime"); // strToDateTime instead of strToDate
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid = conversion error
    // Two-digit years are expected in the current century, computed at run time. In 2024, for
    // example, 2024 / 100 * 100 = 2000, so "24" becomes 2024.
    const int century = QDate::currentDate().year() / 100 * 100;
    QTest::newRow("dd/mm/yyyy") << false << "01/02/2024" << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    QTest::newRow("d/m/yyyy") << false << "1/2/2024" << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    QTest::newRow("blanks around") << false << " 29/02/2024 " << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("two-digit year") << false << "1/2/24"
                                    << QDateTime(QDate(century + 24, 2, 1), QTime(0, 0));
    // 30/12/1899 parses like any other day, even though it equals the "no date" value.
    QTest::newRow("zero date text") << false << "30/12/1899" << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("no such day") << false << "31/02/2024" << QDateTime();
    // The DateEdit's empty mask text is not accepted as a date.
    QTest::newRow("empty mask") << false << "  /  /    " << QDateTime();
    QTest::newRow("iso order") << false << "2024-02-01" << QDateTime();
    QTest::newRow("month 13") << false << "01/13/2024" << QDateTime();
    QTest::newRow("empty") << false << "" << QDateTime();
    // strToDate rejects any trailing time, while strToDateTime accepts a date with or without one.
    QTest::newRow("date with time is not a date") << false << "01/02/2024 10:00" << QDateTime();
    QTest::newRow("date-time end of day") << true << "01/02/2024 23:59:59"
                                          << QDateTime(QDate(2024, 2, 1), QTime(23, 59, 59));
    QTest::newRow("date-time start of day") << true << "01/02/2024 00:00:00"
                                            << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    QTest::newRow("date-time without time") << true << "01/02/2024"
                                            << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    // An hour out of range, or any text after the time, fails the whole conversion.
    QTest::newRow("date-time hour 25") << true << "01/02/2024 25:00:00" << QDateTime();
    QTest::newRow("date-time trailing text") << true << "01/02/2024 10:00 x" << QDateTime();
}

void TestPlatformValues::parseDates()
{
    QFETCH(bool, withTime);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    TDateTime v;
    const bool ok = withTime ? tryStrToDateTime(text, &v) : tryStrToDate(text, &v);
    // An invalid expected QDateTime marks a row where the try form returns false and the throwing
    // form throws.
    QCOMPARE(ok, expected.isValid());
    if (ok) {
        QCOMPARE(v.toQDateTime(), expected);
        // The parsed value must equal the TDateTime built from the same moment, comparing the day
        // doubles.
        QCOMPARE(v, TDateTime::fromQDateTime(expected));
        return;
    }
    try {
        // Both branches yield a TDateTime, so this is one expression. Its value is discarded
        // because only the exception matters.
        withTime ? strToDateTime(text) : strToDate(text);
        QFAIL("no exception");
    } catch (const std::invalid_argument& e) {
        // Date and date-time failures use different messages, each quoting the input.
        const QString message = withTime ? QStringLiteral("'%1' não é uma data e hora válida")
                                         : QStringLiteral("'%1' não é uma data válida");
        QCOMPARE(QString::fromUtf8(e.what()), message.arg(text));
    }
}

void TestPlatformValues::writeDates()
{
    // 9:05:07 on the first of February checks zero padding in every two-letter field.
    const TDateTime t = TDateTime::encode(2024, 2, 1, 9, 5, 7);
    QCOMPARE(dateToStr(t), QStringLiteral("01/02/2024"));
    QCOMPARE(timeToStr(t), QStringLiteral("09:05:07"));
    QCOMPARE(dateTimeToStr(t), QStringLiteral("01/02/2024 09:05:07"));
    // In formatDateTime, nn is minutes and mm is the month, unless mm directly follows hh.
    QCOMPARE(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), t), QStringLiteral("01/02/2024 09:05"));
    QCOMPARE(formatDateTime(QStringLiteral("hh:mm"), t), QStringLiteral("09:05")); // m after h: minutes
    // Single letters drop the padding, and yy keeps the last two digits of the year.
    QCOMPARE(formatDateTime(QStringLiteral("d/m/yy"), t), QStringLiteral("1/2/24"));
    // Midnight exactly writes the date alone, as the regional "c" format does.
    QCOMPARE(dateTimeToStr(TDateTime::encode(2024, 2, 1)), QStringLiteral("01/02/2024"));
    // The zero date writes as the server sends it back.
    QCOMPARE(dateToStr(TDateTime()), QStringLiteral("30/12/1899"));
    // Round trip through the text the reports build.
    QCOMPARE(strToDateTime(dateTimeToStr(t)), t);
    // Appending " 23:59:59" to a date text builds an end-of-day bound, which must parse to that
    // day's last second.
    QCOMPARE(strToDateTime(dateToStr(t) + QStringLiteral(" 23:59:59")),
             TDateTime::encode(2024, 2, 1, 23, 59, 59));
    // A bare time has no date part, so 12:00 is half of day zero.
    QCOMPARE(strToTime(QStringLiteral("12:00")).days(), 0.5);
}

// ---- documents ------------------------------------------------------------------------------

void TestPlatformValues::documents_data()
{
    // The cnpj column chooses cnpjValido or cpfValido. Points, slash and dash are ignored, but an
    // inner blank or a letter fails. Shorter digit strings are accepted as if led by zeros: 13
    // digits for a CNPJ, 10 for a CPF.
    QTest::addColumn<bool>("cnpj");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("CNPJ punctuated") << true << "11.222.333/0001-81" << true;
    QTest::newRow("CNPJ bare digits") << true << "11222333000181" << true;
    QTest::newRow("CNPJ wrong second digit") << true << "11.222.333/0001-82" << false;
    QTest::newRow("CNPJ wrong first digit") << true << "11222333000191" << false;
    QTest::newRow("CNPJ leading zero") << true << "01.234.567/0001-95" << true;
    QTest::newRow("CNPJ short filled with zeros") << true << "1234567000195" << true;
    QTest::newRow("CNPJ empty") << true << "" << false;
    // Correct check digits are not enough: all zeros and all-equal digits are rejected.
    QTest::newRow("CNPJ all zeros") << true << "00.000.000/0000-00" << false;
    // Extra digits fail rather than being trimmed.
    QTest::newRow("CNPJ fifteen digits") << true << "112223330001810" << false;
    QTest::newRow("CNPJ letter") << true << "11.222.333/0001-8A" << false;
    QTest::newRow("CNPJ inner blank") << true << "11 222 333 0001 81" << false;
    QTest::newRow("CPF punctuated") << false << "529.982.247-25" << true;
    QTest::newRow("CPF bare") << false << "52998224725" << true;
    QTest::newRow("CPF wrong digit") << false << "529.982.247-26" << false;
    QTest::newRow("CPF leading zero dropped") << false << "1234567890" << true;
    QTest::newRow("CPF repeated digits") << false << "111.111.111-11" << false;
    QTest::newRow("CPF empty") << false << "" << false;
    // A valid eleven-digit CPF given to cnpjValido fails.
    QTest::newRow("CPF is not a CNPJ") << true << "529.982.247-25" << false;
}

void TestPlatformValues::documents()
{
    QFETCH(bool, cnpj);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(cnpj ? cnpjValido(text) : cpfValido(text), valid);
    // somenteDigitos keeps only the digits. The check repeats the same input on every row.
    QCOMPARE(somenteDigitos(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
}

// ---- version --------------------------------------------------------------------------------

void TestPlatformValues::version_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // versionText takes exactly four dot-separated numbers, each from 0 to 65535, and returns them
    // unchanged. Anything else gives "1.0.0": three parts, an empty part, letters or 65536.
    QTest::newRow("four parts stay") << "1.0.2.7" << "1.0.2.7";
    QTest::newRow("16-bit maximum") << "65535.0.0.1" << "65535.0.0.1";
    QTest::newRow("empty") << "" << "1.0.0";
    QTest::newRow("missing tweak") << "1.0.0." << "1.0.0";
    QTest::newRow("three parts") << "1.2.3" << "1.0.0";
    QTest::newRow("garbage") << "abc" << "1.0.0";
    QTest::newRow("part over 16 bits") << "1.65536.0.0" << "1.0.0";
}

void TestPlatformValues::version()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(versionText(raw), expected);
}

void TestPlatformValues::compiledVersion()
{
    // The program reports the CMake project version, in four parts.
    QCOMPARE(programVersion(), versionText(QStringLiteral(TILVAR_VERSION_TEXT)));
    // versionText's fallback "1.0.0" has only two points. Requiring three therefore also proves
    // that TILVAR_VERSION_TEXT, from the build, is a well-formed four-part version.
    QCOMPARE(programVersion().count(u'.'), 3);
}

// A QCoreApplication is enough here, since none of these slots creates a widget.
QTEST_GUILESS_MAIN(TestPlatformValues)
#include "tst_PlatformValues.moc"
