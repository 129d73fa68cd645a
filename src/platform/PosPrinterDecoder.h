#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QStringList>

// What an ESC/POS printer would print for a stream of bytes: the text lines (decoded from the
// selected code page, commands removed) and the commands that matter to a receipt. For tests and
// previews of captured output.
struct DecodedPrint {
    QStringList lines;  // one entry per line fed, commands stripped
    QStringList marked; // the same lines with "<n>"/"</n>", "<c>"/"</c>", "<e>"/"</e>" where bold,
                        // condensed (font B) or double width switch on/off
    QStringList events; // in order: "reset", "codepage CP850", "align center|left|right",
                        // "cut full", "cut partial", "drawer", "qrcode", "raster 576x292",
                        // "unknown 1B 7A" …
    QList<QByteArray> qrCodes; // the data of each QR code printed natively (GS ( k), in order
    QList<QImage> rasters;     // each raster image (GS v 0), black on white, one pixel a dot
    int fullCuts = 0;
    int partialCuts = 0;
};

namespace PosPrinterDecoder {

// Decodes the whole stream; text before the first ESC t uses `initial`, as does text after ESC @.
DecodedPrint decode(QByteArrayView bytes, CodePage initial = CodePage::CP850);

// The stream split into documents, each ending with its cut (a tail without a cut, when it holds
// anything, is the last entry). A file: port that collected several prints reads back as a list.
QList<DecodedPrint> decodeDocuments(QByteArrayView bytes, CodePage initial = CodePage::CP850);

} // namespace PosPrinterDecoder
