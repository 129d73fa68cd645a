#include "platform/PosPrinterDecoder.h"

namespace {

class Decoder {
public:
    explicit Decoder(CodePage initial) : m_initial(initial), m_page(initial) {}

    // Decodes from `pos`; with `stopAtCut` returns right after the first cut. Returns the new
    // position.
    qsizetype run(QByteArrayView b, qsizetype pos, bool stopAtCut) {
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
                    setBold(at(pos++) & 1);
                    break;
                case 'M': {
                    const int n = at(pos++);
                    setCondensed(n == 1 || n == '1');
                    break;
                }
                case '!': {
                    const int n = at(pos++);
                    setCondensed(n & 0x01);
                    setBold(n & 0x08);
                    setExpanded(n & 0x20);
                    break;
                }
                case 'a': {
                    const int n = at(pos++);
                    const int a = n >= '0' ? n - '0' : n;
                    m_out.events << (a == 1   ? QStringLiteral("align center")
                                     : a == 2 ? QStringLiteral("align right")
                                              : QStringLiteral("align left"));
                    break;
                }
                case 'd': {
                    const int n = at(pos++);
                    for (int i = 0; i < n; ++i)
                        endLine();
                    break;
                }
                case 'p':
                    pos += 3;
                    m_out.events << QStringLiteral("drawer");
                    break;
                case 'c':
                    pos += 2;
                    break;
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
                    m_out.events << QStringLiteral("unknown 1B %1")
                                        .arg(cmd, 2, 16, QLatin1Char('0'))
                                        .toUpper();
                    break;
                }
            } else if (c == 0x1D) {
                const int cmd = at(pos++);
                if (cmd == 'V') {
                    const int m = at(pos++);
                    if (m >= 65)
                        ++pos; // feed amount
                    flushPartial();
                    const bool partial = (m == 1 || m == 49 || m == 66 || m == 98 || m == 104);
                    if (partial) {
                        ++m_out.partialCuts;
                        m_out.events << QStringLiteral("cut partial");
                    } else {
                        ++m_out.fullCuts;
                        m_out.events << QStringLiteral("cut full");
                    }
                    if (stopAtCut)
                        return pos;
                } else if (cmd == '!') {
                    setExpanded(((at(pos++) >> 4) & 0x07) != 0);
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
                const QChar ch = codepage::decodeByte(static_cast<unsigned char>(c), m_page);
                m_text.append(ch);
                m_marked.append(ch);
            }
            // other control bytes (CR, NUL …) print nothing
        }
        return pos;
    }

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
        pos = d.run(bytes, pos, true);
        DecodedPrint doc = d.finish();
        if (!doc.lines.isEmpty() || !doc.events.isEmpty())
            docs << doc;
    }
    return docs;
}

} // namespace PosPrinterDecoder
