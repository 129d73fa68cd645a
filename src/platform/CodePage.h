#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The single-byte character tables of ESC/POS receipt printers. Qt's converters do not offer the
// DOS code pages reliably, so the tables are our own (byte 0x80..0xFF <-> Unicode).
enum class CodePage { CP437, CP850, CP858, CP860, CP1252 };

namespace codepage {

// "CP850", "850", "PC850", "IBM850" (any case) -> CP850; std::nullopt for an unknown name.
std::optional<CodePage> fromName(const QString& name);
QString name(CodePage page);

// The table number n of ESC t n (Epson numbering): CP437 0, CP850 2, CP860 3, CP1252 16, CP858 19.
int escPosNumber(CodePage page);
std::optional<CodePage> fromEscPosNumber(int n);

// Text -> printer bytes. ASCII passes unchanged; other characters go through the page's table;
// a character the page lacks prints as its unaccented letter when it has one ("ã" -> 'a' on
// CP437), else as '?'. Control characters print as '?', a tab as a blank, so text can never
// smuggle a printer command.
QByteArray encode(QStringView text, CodePage page);

// Printer bytes -> text (for reading captured output back). Bytes below 0x20 map to themselves.
QString decode(QByteArrayView bytes, CodePage page);
QChar decodeByte(unsigned char byte, CodePage page);

} // namespace codepage
