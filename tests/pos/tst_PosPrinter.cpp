// ESC/POS receipt printer: markup to bytes, code pages, the file: and tcp: ports, bounded waits.
#include "platform/AppConfig.h"
#include "platform/PosPrinter.h"
#include "platform/PosPrinterDecoder.h"
#include "support/ImpressoraMuda.h"
#include "support/LeitorQr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each int is truncated to a char, so ESC/POS values from 0x80 to 0xFF fit in one byte; for
// example bytes({0x1B, 'E', 1}) gives the three bytes 1B 45 01.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Returns an empty array when the file cannot be opened. The drawer tests rely on this when no
// pulse is sent and no capture file is created.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the entries of the Linux /proc/self/fd directory. The failure test compares this count
// before and after a failed print to show that every failure path closes the descriptors it
// opened.
int openFdCount() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// The markup document used by several tests. Its 10 lines give the 9 lines of kPrinted, because
// the reset line prints nothing of its own. The tagged lines become plain text or a 48-column
// rule.
const QStringList kDocument{
    QString(),
    QString(),
    QStringLiteral("</zera>"),
    QStringLiteral("MERCADO SÃO JOÃO"),
    QStringLiteral("</linha_simples>"),
    QStringLiteral(" <n>CODIGO    DESCRICAO</n>"),
    QStringLiteral("<c>7891000100103 PÃO FRANCÊS</c>"),
    QStringLiteral("Controle Nº: 12"),
    QStringLiteral("Responsável.:____"),
    QString(),
};
// What the decoder reads back from kDocument. The single-rule tag becomes 48 dashes, and the bold
// and condensed tags are removed, leaving only their text.
const QStringList kPrinted{
    QString(),
    QString(),
    QStringLiteral("MERCADO SÃO JOÃO"),
    QString(48, QLatin1Char('-')),
    QStringLiteral(" CODIGO    DESCRICAO"),
    QStringLiteral("7891000100103 PÃO FRANCÊS"),
    QStringLiteral("Controle Nº: 12"),
    QStringLiteral("Responsável.:____"),
    QString(),
};

// A document far larger than any pipe or socket buffer.
QStringList hugeDocument(int megabytes) {
    // The document starts with a reset, then has one line of 1 MiB of 'x' for each megabyte asked
    // for.
    QStringList lines{QStringLiteral("</zera>")};
    for (int i = 0; i < megabytes; ++i)
        lines << QString(1 << 20, QLatin1Char('x'));
    return lines;
}

// GS ( k for the QR symbol: pL pH, cn 49, fn, parameters.
QByteArray qrFn(int fn, const QByteArray& params) {
    // The length pL pH also counts cn and fn, so it is the parameter count plus 2. For
    // "0"+"TILVAR" that is 7 + 2 = 9, giving pL 9 and pH 0. For 301 parameter bytes it is 303,
    // giving pL 0x2F and pH 1.
    const int len = int(params.size()) + 2;
    return bytes({0x1D, '(', 'k', len & 0xFF, len >> 8, 49, fn}) + params;
}

// The whole native QR sequence: centre, model 2, module size, level M, store, print, realign.
QByteArray nativeQr(const QByteArray& data, int module, int alignAfter) {
    // The store function's parameters are "0" followed by the data, and the print function takes
    // "0". The final ESC a restores the alignment the document had before the QR line: 0 for left,
    // 1 for centred.
    return bytes({0x1B, 'a', 1}) + qrFn(65, bytes({0x32, 0})) + qrFn(67, bytes({module})) +
           qrFn(69, bytes({0x31})) + qrFn(80, QByteArray("0") + data) + qrFn(81, "0") +
           bytes({0x1B, 'a', alignAfter});
}

// The public BR Code test vector: 134 bytes, a version 8 symbol (49 modules) at level M.
const QString kBrCode = QStringLiteral(
    "00020126360014br.gov.bcb.pix011411222333000181520400005303986540528.005802BR5917LOJA "
    "EXEMPLO LTDA6009SAO PAULO62120508NFCE123463040044");

} // namespace

// Each test slot with a _data twin runs once per row added there, and QFETCH reads that row's
// columns.
class TestPosPrinter : public QObject {
    Q_OBJECT

private slots:
    void tagsToBytes_data();
    void tagsToBytes();
    void codePageText_data();
    void codePageText();
    void codePageTablesRoundTrip_data();
    void codePageTablesRoundTrip();
    void qrCodeNativeBytes_data();
    void qrCodeNativeBytes();
    void qrCodePrintsAndReadsBack_data();
    void qrCodePrintsAndReadsBack();
    void fileCaptureDecodesToLines();
    void bufferLimitSendsOnItsOwn();
    void drawerPulseFromSettings_data();
    void drawerPulseFromSettings();
    void drawerOpensAsTheDocumentStarts();
    void tcpPrinterReceivesDocument();
    void failuresAreBoundedAndClosePort_data();
    void failuresAreBoundedAndClosePort();
    void readerGoneIsAnErrorNotASignal();
};

void TestPosPrinter::tagsToBytes_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("expected");
    // CP850 is the default page expected in most rows. Its ESC t value is 2, as the reset row
    // shows.
    const int cp850 = int(CodePage::CP850);
    const QByteArray rule(48, '-');

    // A reset line emits ESC @ and then ESC t with the page's table number: 2 for CP850, 3 for
    // CP860, 19 for CP858, 16 for CP1252 and 0 for CP437. It sends no line feed.
    QTest::newRow("reset selects code page, feeds nothing")
        << QStringList{"</zera>"} << cp850 << bytes({0x1B, '@', 0x1B, 't', 2});
    QTest::newRow("reset on CP860")
        << QStringList{"</zera>"} << int(CodePage::CP860) << bytes({0x1B, '@', 0x1B, 't', 3});
    QTest::newRow("reset on CP858")
        << QStringList{"</zera>"} << int(CodePage::CP858) << bytes({0x1B, '@', 0x1B, 't', 19});
    QTest::newRow("reset on CP1252")
        << QStringList{"</zera>"} << int(CodePage::CP1252) << bytes({0x1B, '@', 0x1B, 't', 16});
    QTest::newRow("reset on CP437")
        << QStringList{"</zera>"} << int(CodePage::CP437) << bytes({0x1B, '@', 0x1B, 't', 0});
    QTest::newRow("empty line") << QStringList{""} << cp850 << bytes({0x0A});
    // A 40 + 10 column total is 50 wide: its trailing blanks would wrap onto a line of their own.
    QTest::newRow("trailing blanks are not sent")
        << QStringList{QStringLiteral("Total Itens").leftJustified(40) + QStringLiteral("3").leftJustified(10)}
        << cp850 << QByteArray("Total Itens").append(QByteArray(29, ' ')).append("3\n");
    // Trailing blanks are stripped down to nothing, but the line feed stays, so the blank line
    // still takes its place on paper.
    QTest::newRow("a blank line stays a line") << QStringList{"   "} << cp850 << bytes({0x0A});
    QTest::newRow("bold") << QStringList{" <n>AB</n>"} << cp850
                          << bytes({' ', 0x1B, 'E', 1, 'A', 'B', 0x1B, 'E', 0, 0x0A});
    QTest::newRow("condensed") << QStringList{"<c>AB</c>"} << cp850
                               << bytes({0x1B, 'M', 1, 'A', 'B', 0x1B, 'M', 0, 0x0A});
    // GS ! 0x10 selects double width for the text between the tags, and GS ! 0x00 restores normal
    // size before the feed.
    QTest::newRow("expanded") << QStringList{"<e>A</e>"} << cp850
                              << bytes({0x1D, '!', 0x10, 'A', 0x1D, '!', 0x00, 0x0A});
    QTest::newRow("single rule") << QStringList{"</linha_simples>"} << cp850 << rule + '\n';
    QTest::newRow("double rule") << QStringList{"</linha_dupla>"} << cp850
                                 << QByteArray(48, '=') + '\n';
    QTest::newRow("tags ignore case")
        << QStringList{"<N>A</N>"} << cp850 << bytes({0x1B, 'E', 1, 'A', 0x1B, 'E', 0, 0x0A});
    // Alignment tags on their own line emit only ESC a n and no feed. This is why there is no 0x0A
    // after the final ESC a 0.
    QTest::newRow("centre then left, no feed") << QStringList{"</ce>", "A", "</ae>"} << cp850
                                               << bytes({0x1B, 'a', 1, 'A', 0x0A, 0x1B, 'a', 0});
    QTest::newRow("cut tag on its own line")
        << QStringList{"</corte_total>"} << cp850 << bytes({0x1D, 'V', 65, 0});
    // The text before a cut tag is ended with a line feed before GS V 66 0, so the partial cut
    // falls after the printed line.
    QTest::newRow("cut after text ends the line first")
        << QStringList{"AB</corte_parcial>"} << cp850 << bytes({'A', 'B', 0x0A, 0x1D, 'V', 66, 0});
    QTest::newRow("unknown tag prints as text")
        << QStringList{"<b>x</b>"} << cp850 << QByteArray("<b>x</b>\n");
    QTest::newRow("lone angle brackets print")
        << QStringList{"a < b > c"} << cp850 << QByteArray("a < b > c\n");
    // ESC and GS inside a text line are replaced by '?', so data in a line cannot start a printer
    // command. The '@' and 'V' after them print as ordinary letters.
    QTest::newRow("control characters cannot inject commands")
        << QStringList{QStringLiteral("A\x1B@B\x1DV")} << cp850 << QByteArray("A?@B?V\n");
    QTest::newRow("newline inside a line feeds")
        << QStringList{"A\nB"} << cp850 << QByteArray("A\nB\n");
    // A QR code is made only when the qrcode tags hold the whole line, apart from surrounding
    // blanks. With any text beside them, the tags print literally.
    QTest::newRow("qrcode tag beside text prints as text")
        << QStringList{"x<qrcode>A</qrcode>"} << cp850 << QByteArray("x<qrcode>A</qrcode>\n");
    QTest::newRow("empty qrcode prints nothing") << QStringList{"<qrcode></qrcode>"} << cp850
                                                 << QByteArray();
}

void TestPosPrinter::qrCodeNativeBytes_data() {
    QTest::addColumn<QStringList>("lines");
    // For the short text, automatic sizing picks 13 dots a module. For the 134-byte BR Code vector
    // it picks 5. Any nonzero setting is used as given.
    QTest::addColumn<int>("moduleSize"); // setting; 0 = automatic
    QTest::addColumn<QByteArray>("expected");
    // A 21-module symbol gets 13 dots a module (273 dots, 34 mm); a 49-module one 5 (31 mm).
    QTest::newRow("short text, automatic size")
        << QStringList{"<qrcode>TILVAR</qrcode>"} << 0 << nativeQr("TILVAR", 13, 0);
    QTest::newRow("BR Code vector, automatic size")
        << QStringList{"<qrcode>" + kBrCode + "</qrcode>"} << 0 << nativeQr(kBrCode.toUtf8(), 5, 0);
    QTest::newRow("module size set, tags in capitals, blanks around")
        << QStringList{"  <QRCODE>TILVAR</QrCode> "} << 4 << nativeQr("TILVAR", 4, 0);
    // Inside a QR code, ESC and '@' stay as data bytes and are not replaced by '?', unlike text
    // lines. The accented text is stored as UTF-8, not in the code page.
    QTest::newRow("text as UTF-8, control characters are data")
        << QStringList{QStringLiteral("<qrcode>SÃO\x1B@</qrcode>")} << 3
        << nativeQr(QStringLiteral("SÃO\x1B@").toUtf8(), 3, 0);
    QTest::newRow("centred document stays centred after it")
        << QStringList{"</ce>", "<qrcode>TILVAR</qrcode>", "A"} << 4
        << bytes({0x1B, 'a', 1}) + nativeQr("TILVAR", 4, 1) + "A\n";
    // The reset's ESC @ puts alignment back to left. So the QR sequence realigns to 0 even though
    // a centre tag came earlier.
    QTest::newRow("reset goes back to left")
        << QStringList{"</ce>", "</zera>", "<qrcode>TILVAR</qrcode>"} << 4
        << bytes({0x1B, 'a', 1, 0x1B, '@', 0x1B, 't', 2}) + nativeQr("TILVAR", 4, 0);
    // Data of 256 bytes and more: the length's high byte.
    QTest::newRow("long text, two-byte length")
        << QStringList{"<qrcode>" + QString(300, u'7') + "</qrcode>"} << 3
        << nativeQr(QByteArray(300, '7'), 3, 0);
}

// Only the module size is set here, so the code page stays at its default, which is CP850 as the
// reset row shows.
void TestPosPrinter::qrCodeNativeBytes() {
    QFETCH(QStringList, lines);
    QFETCH(int, moduleSize);
    QFETCH(QByteArray, expected);
    PosPrinter p;
    p.setQrModuleSize(moduleSize);
    QCOMPARE(p.encode(lines).toHex(' '), expected.toHex(' '));
}

// The QR line printed through a file: port, both ways ([Impressora] QrNativo), read back: the
// native command's data by the decoder, the raster image by zbarimg.
void TestPosPrinter::qrCodePrintsAndReadsBack_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    // An empty setting leaves QrNativo unset, and the expected result for that case is native
    // printing.
    QTest::newRow("native, BR Code") << "" << kBrCode << 48;
    QTest::newRow("native, accents") << "QrNativo=1" << QStringLiteral("PAGUE A JOÃO, SÃO PAULO") << 48;
    QTest::newRow("raster, BR Code") << "QrNativo=0" << kBrCode << 48;
    QTest::newRow("raster, accents") << "QrNativo=nao" << QStringLiteral("PAGUE A JOÃO, SÃO PAULO")
                                     << 48;
    // A 470-character text (an offline NFC-e address) on 58 mm paper: modules shrink to fit.
    QTest::newRow("raster, long text, narrow paper")
        << "QrNativo=0"
        << "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + QString(414, u'A') << 32;
}

void TestPosPrinter::qrCodePrintsAndReadsBack() {
    QFETCH(QString, setting);
    QFETCH(QString, text);
    QFETCH(int, columns);
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    const QString ini = dir.filePath(QStringLiteral("tilvar.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Impressora]\nPorta=file:%1\n%2\n").arg(capture, setting).toUtf8());
    }
    // fromConfig reads both the file: port and the QrNativo key from the written ini.
    // printDocument then sends everything to the capture file.
    PosPrinter printer = PosPrinter::fromConfig(AppConfig::load(ini));
    printer.setColumns(columns);
    // The native expectation is false only for settings ending in "0" or "nao". For example, ""
    // and "QrNativo=1" both expect native printing.
    const bool native = !setting.endsWith(u'0') && !setting.endsWith(u"nao");
    QCOMPARE(printer.qrNative(), native);
    // Only ANTES and DEPOIS may decode as text lines. If the QR line left any text or feed in the
    // capture, the comparison below would fail.
    printer.printDocument({"</zera>", "ANTES", "<qrcode>" + text + "</qrcode>", "DEPOIS"});

    const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(readFile(capture));
    QCOMPARE(docs.size(), 1);
    const DecodedPrint& d = docs[0];
    QCOMPARE(d.lines, (QStringList{"ANTES", "DEPOIS"}));
    // Any event starting with "unknown" means the decoder met a byte sequence it could not parse,
    // so the bytes sent for either QR form would be malformed.
    for (const QString& e : d.events)
        QVERIFY2(!e.startsWith(u"unknown"), qPrintable(e));
    if (native) {
        QCOMPARE(d.qrCodes, QList<QByteArray>{text.toUtf8()});
        QVERIFY(d.rasters.isEmpty());
        return;
    }
    QVERIFY(d.qrCodes.isEmpty());
    QCOMPARE(d.rasters.size(), 1);
    // The raster's width is the column count times 12 dots: 576 for 48 columns and 384 for 32.
    QCOMPARE(d.rasters[0].width(), columns * 12); // paper-wide, the code centred in it
    QCOMPARE(lerQr(d.rasters[0]), text);
}

void TestPosPrinter::tagsToBytes() {
    QFETCH(QStringList, lines);
    QFETCH(int, codePage);
    QFETCH(QByteArray, expected);
    PosPrinter p;
    // The code page is set before encoding, so a reset line's ESC t carries the number of the page
    // under test.
    p.setCodePage(CodePage(codePage));
    QCOMPARE(p.encode(lines).toHex(' '), expected.toHex(' '));
}

void TestPosPrinter::codePageText_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CP850 ç ã é") << int(CodePage::CP850) << QStringLiteral("ç ã é")
                                 << bytes({0x87, ' ', 0xC6, ' ', 0x82});
    QTest::newRow("CP850 º ª Ç Ã Õ Ê Á") << int(CodePage::CP850) << QStringLiteral("ºªÇÃÕÊÁ")
                                         << bytes({0xA7, 0xA6, 0x80, 0xC7, 0xE5, 0xD2, 0xB5});
    QTest::newRow("CP860 ã õ Ã Õ")
        << int(CodePage::CP860) << QStringLiteral("ãõÃÕ") << bytes({0x84, 0x94, 0x8E, 0x99});
    QTest::newRow("CP437 lacks ã: base letter")
        << int(CodePage::CP437) << QStringLiteral("ãé") << bytes({'a', 0x82});
    QTest::newRow("CP858 euro") << int(CodePage::CP858) << QStringLiteral("€") << bytes({0xD5});
    QTest::newRow("CP850 has no euro")
        << int(CodePage::CP850) << QStringLiteral("€") << QByteArray("?");
    QTest::newRow("CP1252 ç €") << int(CodePage::CP1252) << QStringLiteral("ç€")
                                << bytes({0xE7, 0x80});
    QTest::newRow("emoji is one ?")
        << int(CodePage::CP850) << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("typographic dash and quotes")
        << int(CodePage::CP850) << QStringLiteral("“x” – y") << QByteArray("\"x\" - y");
}

void TestPosPrinter::codePageText() {
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    // This checks only the page table, through codepage::encode, without the PosPrinter markup
    // layer.
    QCOMPARE(codepage::encode(text, CodePage(codePage)).toHex(' '), expected.toHex(' '));
}

void TestPosPrinter::codePageTablesRoundTrip_data() {
    QTest::addColumn<int>("codePage");
    for (CodePage p :
         {CodePage::CP437, CodePage::CP850, CodePage::CP858, CodePage::CP860, CodePage::CP1252})
        QTest::newRow(qPrintable(codepage::name(p))) << int(p);
}

// Every defined byte decodes to a character that encodes back to the same byte: no table entry
// is duplicated or lost, so printing and reading a capture agree.
void TestPosPrinter::codePageTablesRoundTrip() {
    QFETCH(int, codePage);
    const CodePage page = CodePage(codePage);
    // Only the upper half is checked, because bytes below 0x80 are plain ASCII on every page
    // tested.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QChar ch = codepage::decodeByte(uchar(b), page);
        // Bytes 0x80 to 0x9F that decode to C1 controls are skipped. Those that decode to
        // printable characters are still checked, such as the euro at CP1252's 0x80.
        if (ch == QChar(0xFFFD) || ch.unicode() < 0xA0)
            continue; // undefined, or a C1 control that never prints
        // Only the first encoded byte is compared, because a character decoded from the page
        // should encode to exactly one byte.
        QCOMPARE(uchar(codepage::encode(QString(ch), page).at(0)), uchar(b));
    }
}

void TestPosPrinter::fileCaptureDecodesToLines() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.bin"));
    AppConfig cfg;
    cfg.impressora.porta = QStringLiteral("file:") + path;
    cfg.impressora.tempoLimite = 2;
    PosPrinter printer = PosPrinter::fromConfig(cfg);
    // Each printDocument activates the port, writes, cuts and deactivates on its own. isActive is
    // therefore false after the second call.
    printer.printDocument(kDocument);
    printer.printDocument(kDocument); // appended: the file collects the day's prints
    QVERIFY(!printer.isActive());

    const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(readFile(path));
    // The two documents stay separate in the decode because the second one is written after the
    // first in the same file, not in place of it.
    QCOMPARE(docs.size(), 2);
    for (const DecodedPrint& d : docs) {
        QCOMPARE(d.lines, kPrinted);
        // marked keeps the markup that the decoder rebuilds from the bold and condensed commands.
        // lines holds only the plain text.
        QCOMPARE(d.marked.at(4), QStringLiteral(" <n>CODIGO    DESCRICAO</n>"));
        QCOMPARE(d.marked.at(5), QStringLiteral("<c>7891000100103 PÃO FRANCÊS</c>"));
        // The first "codepage CP850" is the ESC t sent before the document. The reset line then
        // produces "reset" and its own "codepage CP850", and the document ends with a full cut.
        QCOMPARE(d.events, (QStringList{"codepage CP850", "reset", "codepage CP850", "cut full"}));
        QCOMPARE(d.fullCuts, 1);
    }
}

void TestPosPrinter::bufferLimitSendsOnItsOwn() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.bin"));
    PosPrinter printer;
    printer.setPort(QStringLiteral("file:") + path);
    // With a limit of 3, buffering five lines writes A to D to the port at once and keeps only E
    // in memory until the next send.
    printer.setBufferLines(3);
    printer.activate();
    printer.buffer(QStringList{"A", "B", "C", "D", "E"});
    QCOMPARE(printer.bufferedLines(), QStringList{"E"});
    QCOMPARE(PosPrinterDecoder::decode(readFile(path)).lines, (QStringList{"A", "B", "C", "D"}));
    // cutPaper sends the buffered E and the cut before deactivate closes the port. Without it, E
    // would not reach the file.
    printer.cutPaper();
    printer.deactivate();
    const DecodedPrint d = PosPrinterDecoder::decode(readFile(path));
    QCOMPARE(d.lines, (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(d.fullCuts, 1);
}

// [Impressora] Gaveta, GavetaPino, GavetaLigado, GavetaDesligado -> ESC p m t1 t2 (m: 0 for pin 2,
// 1 for pin 5; t: ms / 2 in 1..255), sent alone when the drawer opens without a document.
void TestPosPrinter::drawerPulseFromSettings_data() {
    QTest::addColumn<QString>("settings"); // lines of [Impressora] besides Porta
    QTest::addColumn<QByteArray>("pulse");  // empty: nothing is sent
    // The pulse times in milliseconds are halved. The defaults of 100 and 200 ms become t1 50 and
    // t2 100, and pin 2 gives m 0.
    QTest::newRow("defaults: pin 2, 100 ms on, 200 ms off") << "" << bytes({0x1B, 'p', 0, 50, 100});
    QTest::newRow("pin 5, 50 and 500 ms")
        << "GavetaPino=5\nGavetaLigado=50\nGavetaDesligado=500" << bytes({0x1B, 'p', 1, 25, 250});
    // 1 ms halves to 0 and is raised to 1. 2000 ms halves to 1000 and is lowered to 255.
    QTest::newRow("times clamped to 1..255 units")
        << "GavetaLigado=1\nGavetaDesligado=2000" << bytes({0x1B, 'p', 0, 1, 255});
    QTest::newRow("odd milliseconds round down")
        << "GavetaLigado=121\nGavetaDesligado=241" << bytes({0x1B, 'p', 0, 60, 120});
    QTest::newRow("a pin other than 2 or 5 is pin 2")
        << "GavetaPino=3" << bytes({0x1B, 'p', 0, 50, 100});
    QTest::newRow("Gaveta=sim keeps it on") << "Gaveta=sim" << bytes({0x1B, 'p', 0, 50, 100});
    // With the drawer off, the pin setting is ignored and openDrawer writes nothing at all.
    QTest::newRow("Gaveta=0 turns it off") << "Gaveta=0\nGavetaPino=5" << QByteArray();
    QTest::newRow("Gaveta=false turns it off") << "Gaveta=false" << QByteArray();
}

void TestPosPrinter::drawerPulseFromSettings() {
    QFETCH(QString, settings);
    QFETCH(QByteArray, pulse);
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    const QString ini = dir.filePath(QStringLiteral("tilvar.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Impressora]\nPorta=file:%1\nTempoLimite=2\n%2\n")
                    .arg(capture, settings)
                    .toUtf8());
    }
    PosPrinter printer = PosPrinter::fromConfig(AppConfig::load(ini));
    // encodeDrawerPulse alone shows the bytes for the settings. openDrawer must then write exactly
    // those bytes, with no code-page or reset bytes before them.
    QCOMPARE(printer.encodeDrawerPulse().toHex(' '), pulse.toHex(' '));
    printer.openDrawer();
    QVERIFY(!printer.isActive());
    // When the drawer is off, the capture file must not even be created, so no port is opened for
    // it.
    QCOMPARE(QFile::exists(capture), !pulse.isEmpty());
    QCOMPARE(readFile(capture).toHex(' '), pulse.toHex(' ')); // the pulse alone, no text set-up
    QCOMPARE(PosPrinterDecoder::decode(readFile(capture)).events,
             pulse.isEmpty() ? QStringList{} : QStringList{QStringLiteral("drawer")});
}

// With a document the pulse goes out in the same activation, before the text.
void TestPosPrinter::drawerOpensAsTheDocumentStarts() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.bin"));
    AppConfig cfg;
    cfg.impressora.porta = QStringLiteral("file:") + path;
    cfg.impressora.gavetaPino = 5;
    PosPrinter printer = PosPrinter::fromConfig(cfg);
    printer.printDocument(kDocument, true);
    QVERIFY(!printer.isActive());
    // Pin 5 gives m 1 with the default 50 and 100 units. The pulse comes after the code-page
    // select and before the encoded text, and the full cut ends the file.
    const QByteArray expected = bytes({0x1B, 't', 2}) + bytes({0x1B, 'p', 1, 50, 100}) +
                                printer.encode(kDocument) + bytes({0x1D, 'V', 65, 0});
    QCOMPARE(readFile(path).toHex(' '), expected.toHex(' '));
    const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(readFile(path));
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs[0].lines, kPrinted);
    QCOMPARE(docs[0].events.mid(0, 3),
             (QStringList{"codepage CP850", "drawer", "reset"}));
}

void TestPosPrinter::tcpPrinterReceivesDocument() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    PosPrinter printer;
    printer.setPort(QStringLiteral("tcp:127.0.0.1:%1").arg(server.serverPort()));
    printer.setTimeoutSeconds(2);
    // printDocument returns before the test accepts the connection. The listening socket's backlog
    // completes the connection in the meantime, and the bytes wait in the socket buffers.
    printer.printDocument(kDocument);

    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray received = peer->readAll();
    // waitForReadyRead returns false after 5 s without data or when the peer disconnects. The
    // readAll after the loop picks up any bytes that arrived with the close.
    while (peer->waitForReadyRead(5000))
        received += peer->readAll();
    received += peer->readAll();

    // Over tcp the bytes are the same as over a file: ESC t 2, the encoded document, then GS V 65
    // 0.
    const QByteArray expected =
        bytes({0x1B, 't', 2}) + printer.encode(kDocument) + bytes({0x1D, 'V', 65, 0});
    QCOMPARE(received.toHex(' '), expected.toHex(' '));
    QCOMPARE(PosPrinterDecoder::decode(received).lines, kPrinted);
}

void TestPosPrinter::failuresAreBoundedAndClosePort_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each row pairs a setup kind, chosen by prefix or full name below, with a text the
    // PrinterError message must contain.
    QTest::newRow("device file missing") << "missing"
                                         << "Impressora não encontrada na porta";
    QTest::newRow("device without reader") << "fifo-no-reader"
                                           << "Impressora não encontrada na porta";
    QTest::newRow("device that never drains") << "fifo-stalled"
                                              << "não recebeu os dados em 1 s";
    QTest::newRow("tcp refused") << "tcp-refused"
                                 << "recusou a conexão";
    QTest::newRow("tcp peer that never answers") << "silent"
                                                 << "não respondeu em 1 s";
    QTest::newRow("drawer on a tcp peer that never answers") << "silent-drawer"
                                                             << "não respondeu em 1 s";
    QTest::newRow("drawer on a missing device") << "missing-drawer"
                                                << "Impressora não encontrada na porta";
    QTest::newRow("tcp peer that never reads") << "tcp-stalled"
                                               << "não recebeu os dados em 1 s";
    QTest::newRow("tcp port malformed") << "tcp-malformed"
                                        << "Porta da impressora inválida";
    QTest::newRow("unknown code page") << "codepage"
                                       << "Página de código da impressora desconhecida";
    QTest::newRow("text too long for a QR code") << "qr-too-long"
                                                 << "Texto longo demais para um QR code";
}

void TestPosPrinter::failuresAreBoundedAndClosePort() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    QTcpServer server;
    // Stays -1 unless the fifo-stalled row opens a read end. The end-of-file check at the bottom
    // runs only when it is set.
    int reader = -1;
    QStringList document = kDocument;
    ImpressoraMuda silent;

    AppConfig cfg;
    // A 1 s timeout, so the 5000 ms bound checked later leaves room for set-up and tear-down while
    // still catching a hang.
    cfg.impressora.tempoLimite = 1;
    if (kind.startsWith(u"missing")) {
        // A path inside the temporary directory that is never created.
        cfg.impressora.porta = dir.filePath(QStringLiteral("usb/lp9"));
    } else if (kind.startsWith(u"fifo")) {
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        cfg.impressora.porta = fifo;
        if (kind == u"fifo-stalled") {
            // Opening a FIFO's read end with O_NONBLOCK returns at once without a writer. The
            // reader then never reads, so the pipe fills during the 1 MiB write.
            reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
            document = hugeDocument(1);
        }
    } else if (kind.startsWith(u"tcp")) {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        cfg.impressora.porta = QStringLiteral("tcp:127.0.0.1:%1").arg(server.serverPort());
        if (kind == u"tcp-refused")
            server.close();
        else if (kind == u"tcp-stalled")
            document = hugeDocument(24);
        else if (kind == u"tcp-malformed")
            cfg.impressora.porta = QStringLiteral("tcp:127.0.0.1");
    } else if (kind.startsWith(u"silent")) {
        QVERIFY(!silent.porta().isEmpty());
        // The silent rows take their port from silent.porta(), which must not be empty. The drawer
        // variant goes through openDrawer instead of printDocument.
        cfg.impressora.porta = silent.porta();
    } else if (kind == u"codepage") {
        cfg.impressora.porta = QStringLiteral("file:") + dir.filePath(QStringLiteral("x.bin"));
        cfg.impressora.paginaCodigo = QStringLiteral("CP999");
    } else if (kind == u"qr-too-long") {
        cfg.impressora.porta = QStringLiteral("file:") + dir.filePath(QStringLiteral("x.bin"));
        // 3000 'x' characters exceed what one QR symbol can hold, so the failure must be reported
        // as a PrinterError.
        document << "<qrcode>" + QString(3000, u'x') + "</qrcode>";
    }

    // The count is taken before fromConfig, so any descriptor opened by the printer or its port
    // must be closed again by the end of the call.
    const int fdsBefore = openFdCount();
    PosPrinter printer = PosPrinter::fromConfig(cfg);
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        if (kind.endsWith(u"drawer"))
            printer.openDrawer();
        else
            printer.printDocument(document);
    } catch (const PrinterError& e) {
        error = e.message();
    }
    const qint64 elapsed = clock.elapsed();
    // An empty error, when nothing was thrown, fails here too, because every row's message is
    // non-empty.
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed))); // bound 1 s, never a hang
    // Even after an exception, the printer must end inactive with its port closed.
    QVERIFY(!printer.isActive());
    QCOMPARE(openFdCount(), fdsBefore);

    if (reader >= 0) { // the writer really closed: the reader reaches end of file
        char buf[65536];
        ssize_t n;
        // With the writer closed, the non-blocking read drains what was buffered and then returns
        // 0. If the writer were still open, it would return -1 with EAGAIN instead, and the
        // comparison would fail.
        while ((n = ::read(reader, buf, sizeof buf)) > 0) {
        }
        QCOMPARE(n, ssize_t(0));
        ::close(reader);
    }
}

// A printer that disappears mid-print (reader of the device gone) must raise PrinterError; the
// broken-pipe signal would otherwise end the program.
void TestPosPrinter::readerGoneIsAnErrorNotASignal() {
    QTemporaryDir dir;
    const QByteArray fifo = dir.filePath(QStringLiteral("lp0")).toLocal8Bit();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The non-blocking open lets the read end exist without a writer, so the activate that follows
    // can open the device.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    PosPrinter printer;
    printer.setPort(QString::fromLocal8Bit(fifo));
    printer.setTimeoutSeconds(1);
    // The port opens while the reader exists. Closing the reader afterwards makes the next write
    // hit a FIFO with no reader.
    printer.activate();
    ::close(reader);
    printer.buffer(kDocument);
    QString error;
    try {
        // cutPaper sends the buffered document and the cut, and that write is where the lost
        // reader must turn into a PrinterError.
        printer.cutPaper();
    } catch (const PrinterError& e) {
        error = e.message();
    }
    QVERIFY2(error.contains(QStringLiteral("foi perdida")), qPrintable(error));
    // deactivate is still called after the failure and must leave the printer inactive without
    // raising again.
    printer.deactivate();
    QVERIFY(!printer.isActive());
}

// Runs the tests with a non-GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPosPrinter)
#include "tst_PosPrinter.moc"
