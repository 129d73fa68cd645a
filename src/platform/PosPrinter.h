#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

struct AppConfig;

// A printer failure (no device, refused or silent peer, time-out, lost connection). The message
// is Portuguese and meant for the operator.
class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit PrinterError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Driver for an ESC/POS thermal receipt printer (80 mm paper, 48 columns in font A).
//
// Port:  a device file ("/dev/usb/lp0"; "USB" is read as that), "tcp:HOST:PORT" (raw port,
//        usually 9100; "tcp:[::1]:9100" for IPv6) or "file:PATH" (each send is appended to PATH,
//        so a file collects every print of the day; truncate it to start a fresh capture).
//
// Sequence: activate() opens the port; buffer() collects lines; cutPaper() sends the whole buffer,
// the lines between receipts and the cut as one write; deactivate() closes the port. Deactivation
// is guaranteed: the destructor deactivates, and printDocument() runs the whole sequence and
// deactivates also when a step throws.
//
// Waits: opening or connecting may take at most timeoutSeconds(); while sending, each wait for the
// port to take more bytes may take at most timeoutSeconds() (a slow printer that keeps taking
// bytes is not an error, a stalled one is). On expiry a PrinterError is thrown; nothing blocks
// longer. After the last byte the driver waits (same bound) until the device reports the write
// complete, so closing a USB printer never drops the tail of a document.
//
// Markup of a line (tags are matched without regard to case; any other "<...>" is printed as it
// stands):
//   "</zera>"            ESC @ (initialise), then ESC t n (code page) and, when set, ESC 3 n
//   "</linha_simples>"   columns() x "-"           "</linha_dupla>"  columns() x "="
//   "<n>" "</n>"         ESC E 1 / ESC E 0          bold
//   "<c>" "</c>"         ESC M 1 / ESC M 0          condensed = font B (64 columns on 80 mm)
//   "<e>" "</e>"         GS ! 0x10 / GS ! 0x00      expanded (double width)
//   "</ce>" "</ad>" "</ae>"  ESC a 1 / 2 / 0        centre, right, left alignment
//   "</corte_total>" "</corte_parcial>"  GS V 65 0 / GS V 66 0 (feed to the cutter, cut)
//   "<qrcode>TEXT</qrcode>"  on a line of its own (blanks around it allowed): TEXT as a QR code,
//        centred, error correction M, its UTF-8 bytes as they are. Natively (the default) with
//        GS ( k: model 2, module size, level M, store, print (ESC a 1 before, the alignment in
//        force restored after); with qrNative() off (printers without GS ( k) the same symbol
//        from QrCode as one raster image, GS v 0, as wide as the paper with the code in the
//        middle and a quiet zone of 4 modules above and below. It feeds no line of its own.
//        A text too long for a QR code throws PrinterError; an empty one prints nothing.
// Every line ends with LF, except a line made only of "</zera>", alignment or cut tags (it prints
// nothing, so it feeds no paper). The first send after activate() begins with ESC t n so text
// prints in the right code page even in a document without "</zera>".
//
// Cash drawer: the pulse ESC p m t1 t2 on the printer's drawer port, m = 0 for pin 2 and 1 for
// pin 5, t1/t2 the on/off times in 2 ms units (ms / 2, clamped to 1..255). openDrawer() sends it
// under the same bounded waits as a print; with the drawer turned off it sends nothing.
class PosPrinter {
public:
    enum class Model { CustomPos }; // generic ESC/POS command set

    static constexpr int DefaultColumns = 48;
    static constexpr int DefaultBufferLines = 2000;
    static constexpr int DefaultTimeoutSeconds = 5;

    PosPrinter() = default;
    ~PosPrinter();
    PosPrinter(const PosPrinter&) = delete;
    PosPrinter& operator=(const PosPrinter&) = delete;
    PosPrinter(PosPrinter&& other) noexcept;
    PosPrinter& operator=(PosPrinter&& other) noexcept;

    // Port, code page, time-out, drawer and QR mode from [Impressora]; the other settings keep
    // their defaults.
    // An unknown code-page name is reported by activate().
    static PosPrinter fromConfig(const AppConfig& config);

    // Settings.
    Model model() const { return m_model; }
    void setModel(Model model) { m_model = model; }
    QString port() const { return m_port; }
    void setPort(const QString& port) { m_port = port; }
    CodePage codePage() const { return m_codePage; }
    void setCodePage(CodePage page) {
        m_codePage = page;
        m_codePageError.clear();
    }
    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = columns; }
    int lineSpacing() const { return m_lineSpacing; } // dots (ESC 3 n); 0 = printer's default
    void setLineSpacing(int dots) { m_lineSpacing = dots; }
    int linesBetweenReceipts() const { return m_linesBetweenReceipts; } // blank lines before a cut
    void setLinesBetweenReceipts(int lines) { m_linesBetweenReceipts = lines; }
    int bufferLines() const { return m_bufferLines; } // buffer is sent on its own above this
    void setBufferLines(int lines) { m_bufferLines = lines; }
    int timeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    bool drawerEnabled() const { return m_drawerEnabled; }
    void setDrawerEnabled(bool on) { m_drawerEnabled = on; }
    int drawerPin() const { return m_drawerPin; } // 2 or 5; any other value is read as 2
    void setDrawerPin(int pin) { m_drawerPin = pin; }
    int drawerOnMs() const { return m_drawerOnMs; }
    void setDrawerOnMs(int ms) { m_drawerOnMs = ms; }
    int drawerOffMs() const { return m_drawerOffMs; }
    void setDrawerOffMs(int ms) { m_drawerOffMs = ms; }
    bool qrNative() const { return m_qrNative; } // GS ( k; off: raster image (GS v 0)
    void setQrNative(bool on) { m_qrNative = on; }
    // Dots per QR module, 1..16; 0 (the default) picks the largest that keeps the symbol within
    // 35 mm at 8 dots/mm (about 30 mm for a Pix code, never under the 22 mm a DANFE needs).
    int qrModuleSize() const { return m_qrModuleSize; }
    void setQrModuleSize(int dots) { m_qrModuleSize = dots; }

    // Sequence.
    void activate();            // opens the port; throws PrinterError
    void deactivate() noexcept; // closes the port and empties the buffer; harmless when inactive
    bool isActive() const { return m_fd >= 0; }
    void
    buffer(const QStringList& lines); // appends; sends the buffer when it exceeds bufferLines()
    void buffer(const QString& line);
    const QStringList& bufferedLines() const { return m_lines; }
    void sendBuffer();                   // sends the buffered lines, no cut
    void cutPaper(bool partial = false); // sends the buffer, linesBetweenReceipts() LFs, the cut

    // Opens the cash drawer. While active the pulse is one more send; otherwise the port is
    // activated for it and deactivated again (also on error). Throws PrinterError.
    void openDrawer();

    // activate(), [openDrawer()], buffer(lines), cutPaper(false), deactivate() — deactivating
    // also on error. With openDrawerFirst the drawer opens as the document starts printing.
    void printDocument(const QStringList& lines, bool openDrawerFirst = false);

    // The bytes the printer receives for these lines (markup translated, no activation prefix).
    QByteArray encode(const QStringList& lines) const;
    // The drawer pulse as configured; empty when the drawer is turned off.
    QByteArray encodeDrawerPulse() const;

private:
    void writeAll(const QByteArray& bytes);
    void openDevice(const QString& path, bool appendFile);
    void openTcp(const QString& hostPort);
    QByteArray initSequence() const;
    QByteArray encodeQr(const QString& text, char alignAfter) const;

    Model m_model = Model::CustomPos;
    QString m_port = QStringLiteral("/dev/usb/lp0");
    CodePage m_codePage = CodePage::CP850;
    QString m_codePageError;
    int m_columns = DefaultColumns;
    int m_lineSpacing = 0;
    int m_linesBetweenReceipts = 0;
    int m_bufferLines = DefaultBufferLines;
    int m_timeoutSeconds = DefaultTimeoutSeconds;
    bool m_drawerEnabled = true;
    int m_drawerPin = 2;
    int m_drawerOnMs = 100;
    int m_drawerOffMs = 200;
    bool m_qrNative = true;
    int m_qrModuleSize = 0;

    int m_fd = -1;
    bool m_isSocket = false;
    bool m_prefixPending = false;
    QStringList m_lines;
};
