/*
 * Turns an ESC/POS byte stream, such as the bytes PosPrinter sends or a "file:" port collects,
 * back into what the printer would show: plain text lines, the same lines with style tags, events,
 * QR payloads and raster images. Decoder is a state machine. run() walks the bytes, keeps track of
 * bold, condensed, expanded and the code page, and builds the current line. endLine() moves that
 * line into the DecodedPrint being filled. decode() makes a single pass, while decodeDocuments()
 * stops at each cut and calls finish() after each stop. Style and code page carry over from one
 * document to the next.
 */
#include "platform/PosPrinterDecoder.h"

namespace {

class Decoder {
public:
    // m_initial is kept so that ESC @ can restore the code page the stream started with.
    explicit Decoder(CodePage initial) : m_initial(initial), m_page(initial) {}

    // Decodes from `pos`; with `stopAtCut` returns right after the first cut. Returns the new
    // position.
    qsizetype run(QByteArrayView b, qsizetype pos, bool stopAtCut) {
        // Reading past the end yields -1 instead of going out of range, so a truncated command
        // reads its missing parameters as -1 and the loop then ends because pos has passed
        // b.size().
        auto at = [&](qsizetype i) -> int {
            return i < b.size() ? static_cast<unsigned char>(b[i]) : -1;
        };
        while (pos < b.size()) {
            const int c = at(pos++);
            if (c == 0x0A) {
                endLine();
            } else if (c == 0x1B) {
                const int cmd = at(pos++);
                switch (cmd) {
                case '@':
                    setBold(false);
                    setCondensed(false);
                    setExpanded(false);
                    m_page = m_initial;
                    m_qrData.clear();
                    // ESC @ clears styles, code page and stored QR data but keeps the text of the
                    // current line. The marked line gets a closing tag for each style that was on.
                    m_out.events << QStringLiteral("reset");
                    break;
                case 't': {
                    const int n = at(pos++);
                    if (const auto p = codepage::fromEscPosNumber(n)) {
                        m_page = *p;
                        m_out.events << QStringLiteral("codepage ") + codepage::name(*p);
                    } else {
                        m_out.events << QStringLiteral("codepage unknown %1").arg(n);
                    }
                    break;
                }
                case 'E':
                    // Only the low bit counts, so 1 and ASCII '1' (0x31) both turn bold on.
                    setBold(at(pos++) & 1);
                    break;
                case 'M': {
                    const int n = at(pos++);
                    // Both binary 1 and ASCII '1' select font B; any other value, such as 0 or
                    // '0', selects font A.
                    setCondensed(n == 1 || n == '1');
                    break;
                }
                case '!': {
                    const int n = at(pos++);
                    // ESC ! packs several styles into one byte: bit 0 is font B, bit 3 is bold and
                    // bit 5 is double width. For example, 0x28 turns on bold and expanded and
                    // turns off condensed.
                    setCondensed(n & 0x01);
                    setBold(n & 0x08);
                    setExpanded(n & 0x20);
                    break;
                }
                case 'a': {
                    const int n = at(pos++);
                    // Values from '0' upward are read as ASCII digits, so 1 and '1' both mean
                    // centre, and any value other than 1 or 2 means left.
                    const int a = n >= '0' ? n - '0' : n;
                    m_out.events << (a == 1   ? QStringLiteral("align center")
                                     : a == 2 ? QStringLiteral("align right")
                                              : QStringLiteral("align left"));
                    break;
                }
                case 'd': {
                    const int n = at(pos++);
                    // Each fed line closes the current one, so "abc" followed by ESC d 2 yields
                    // the lines "abc" and "".
                    for (int i = 0; i < n; ++i)
                        endLine();
                    break;
                }
                case 'p':
                    // ESC p m t1 t2: the three parameter bytes are skipped and only the pulse is
                    // recorded.
                    pos += 3;
                    m_out.events << QStringLiteral("drawer");
                    break;
                case 'c':
                    pos += 2;
                    break;
                // ESC 2 has no parameter. Each case below has one parameter byte, which is skipped
                // without effect.
                case '2':
                    break;
                case '3':
                case '-':
                case 'G':
                case '{':
                case 'R':
                case ' ':
                case 'U':
                case 'V':
                case 'r':
                case 'J':
                case 'e':
                case 'S':
                case 'T':
                    pos += 1;
                    break;
                default:
                    // Only the command byte is consumed, so any parameters of an unknown command
                    // are decoded as text or as further commands.
                    m_out.events << QStringLiteral("unknown 1B %1")
                                        .arg(cmd, 2, 16, QLatin1Char('0'))
                                        .toUpper();
                    break;
                }
            } else if (c == 0x1D) {
                const int cmd = at(pos++);
                if (cmd == 'V') {
                    const int m = at(pos++);
                    // Cuts with m of 65 and above carry a feed byte, as in GS V 66 0.
                    if (m >= 65)
                        ++pos; // feed amount
                    // Text not ended by LF before a cut still becomes a line of this document.
                    flushPartial();
                    // m values 1, 49, 66, 98 and 104 count as partial cuts; any other value,
                    // including 0, 48 and 65, counts as a full cut.
                    const bool partial = (m == 1 || m == 49 || m == 66 || m == 98 || m == 104);
                    if (partial) {
                        ++m_out.partialCuts;
                        m_out.events << QStringLiteral("cut partial");
                    } else {
                        ++m_out.fullCuts;
                        m_out.events << QStringLiteral("cut full");
                    }
                    // Returning with pos just past the cut lets the next run() begin the next
                    // document.
                    if (stopAtCut)
                        return pos;
                } else if (cmd == '!') {
                    setExpanded(((at(pos++) >> 4) & 0x07) != 0);
                } else if (cmd == '(') {
                    // GS ( fn pL pH parameters: QR codes are fn 'k' with cn 49.
                    const int fn = at(pos++);
                    // pL and pH form a little-endian length, and a -1 past the end is clamped to
                    // 0. For example, pL 7 and pH 1 give 263.
                    const int len = qMax(0, at(pos)) + 256 * qMax(0, at(pos + 1));
                    pos += 2;
                    const qsizetype from = qMin(pos, b.size());
                    // The slice is clipped to the bytes present, so a truncated block gives a
                    // shorter p.
                    const QByteArrayView p = b.sliced(from, qMin<qsizetype>(len, b.size() - from));
                    pos += len;
                    if (fn == 'k' && p.size() >= 2 && p[0] == 49) {
                        // For cn 49, fn 80 stores the data that follows cn, fn and m, and fn 81
                        // prints it. The data stays stored, so a second print records the same
                        // payload again.
                        if (p[1] == 80 && p.size() >= 3)
                            m_qrData = p.sliced(3).toByteArray();
                        else if (p[1] == 81) {
                            flushPartial();
                            m_out.qrCodes << m_qrData;
                            m_out.events << QStringLiteral("qrcode");
                        }
                    }
                } else if (cmd == 'v' && at(pos) == '0') {
                    // GS v 0 m xL xH yL yH: a raster image, x bytes wide, y dots high.
                    const int w = qMax(0, at(pos + 2)) + 256 * qMax(0, at(pos + 3));
                    const int h = qMax(0, at(pos + 4)) + 256 * qMax(0, at(pos + 5));
                    // The six bytes skipped here are '0', m, xL, xH, yL and yH.
                    pos += 6;
                    flushPartial();
                    // Each byte holds 8 dots, most significant bit leftmost. A set bit becomes
                    // black (0) and the rest stays white, so 0xC0 darkens the first two pixels of
                    // its group.
                    QImage img(w * 8, h, QImage::Format_Grayscale8);
                    img.fill(255);
                    for (int y = 0; y < h; ++y) {
                        uchar* line = img.scanLine(y);
                        for (int x = 0; x < w; ++x) {
                            // Data missing at the end reads as -1, and the byte > 0 test leaves
                            // those pixels white.
                            const int byte = at(pos + qsizetype(y) * w + x);
                            for (int bit = 0; bit < 8 && byte > 0; ++bit)
                                if (byte & (0x80 >> bit))
                                    line[x * 8 + bit] = 0;
                        }
                    }
                    pos += qsizetype(w) * h;
                    m_out.rasters << img;
                    m_out.events << QStringLiteral("raster %1x%2").arg(w * 8).arg(h);
                } else if (cmd == 'B' || cmd == 'h' || cmd == 'w' || cmd == 'H' || cmd == 'f') {
                    pos += 1;
                } else if (cmd == 'L' || cmd == 'W') {
                    pos += 2;
                } else {
                    m_out.events << QStringLiteral("unknown 1D %1")
                                        .arg(cmd, 2, 16, QLatin1Char('0'))
                                        .toUpper();
                }
            } else if (c >= 0x20) {
                // A byte from 0x20 upward maps through the current code page, so the same high
                // byte decodes differently after an ESC t.
                const QChar ch = codepage::decodeByte(static_cast<unsigned char>(c), m_page);
                m_text.append(ch);
                m_marked.append(ch);
            }
            // other control bytes (CR, NUL …) print nothing
        }
        return pos;
    }

    // finish() only flushes unfinished text and hands over the output; style and page state
    // persist.
    DecodedPrint finish() {
        flushPartial();
        return take();
    }
    DecodedPrint take() {
        DecodedPrint d = std::move(m_out);
        m_out = DecodedPrint{};
        return d;
    }
    bool pendingText() const { return !m_text.isEmpty(); }

private:
    // m_text and m_marked move in step, so lines[i] and marked[i] describe the same printed line.
    void endLine() {
        m_out.lines << m_text;
        m_out.marked << m_marked;
        m_text.clear();
        m_marked.clear();
    }
    void flushPartial() {
        if (pendingText())
            endLine();
    }
    // A tag is written only on a change, so repeated ESC E 1 adds a single <n>.
    void setStyle(bool& state, bool on, const char* open, const char* close) {
        if (state == on)
            return;
        state = on;
        m_marked.append(QLatin1String(on ? open : close));
    }
    void setBold(bool on) { setStyle(m_bold, on, "<n>", "</n>"); }
    void setCondensed(bool on) { setStyle(m_condensed, on, "<c>", "</c>"); }
    void setExpanded(bool on) { setStyle(m_expanded, on, "<e>", "</e>"); }

    CodePage m_initial;
    CodePage m_page;
    bool m_bold = false;
    bool m_condensed = false;
    bool m_expanded = false;
    QString m_text;
    QString m_marked;
    QByteArray m_qrData;
    DecodedPrint m_out;
};

} // namespace

namespace PosPrinterDecoder {

DecodedPrint decode(QByteArrayView bytes, CodePage initial) {
    Decoder d(initial);
    d.run(bytes, 0, false);
    return d.finish();
}

QList<DecodedPrint> decodeDocuments(QByteArrayView bytes, CodePage initial) {
    QList<DecodedPrint> docs;
    Decoder d(initial);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // Each run() consumes at least one byte, so pos always advances.
        pos = d.run(bytes, pos, true);
        DecodedPrint doc = d.finish();
        // A stretch that produced neither lines nor events, such as trailing CR bytes, is dropped.
        // A document holding only a cut is kept because the cut is an event.
        if (!doc.lines.isEmpty() || !doc.events.isEmpty())
            docs << doc;
    }
    return docs;
}

} // namespace PosPrinterDecoder
