/*
 * Turns a byte string into a QR module matrix with libqrencode, copying each module into a flat
 * row-major vector that dark(x, y) reads; empty text or a failed encoding leaves the default empty
 * code.
 */
#include "platform/QrCode.h"

#include <qrencode.h>

#include <memory>

QrCode QrCode::encode(const QByteArray& text, Level level) {
    QrCode code;
    if (text.isEmpty())
        return code;
    QRecLevel ec = QR_ECLEVEL_M;
    switch (level) {
    case Level::L: ec = QR_ECLEVEL_L; break;
    case Level::M: ec = QR_ECLEVEL_M; break;
    case Level::Q: ec = QR_ECLEVEL_Q; break;
    case Level::H: ec = QR_ECLEVEL_H; break;
    }
    // 8-bit data mode: the payload's bytes as they are (UTF-8), no Kanji or case folding.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.constData()),
                          0, ec),
        &QRcode_free);
    // A null result, e.g. text too long for any version at this level, yields the empty code.
    if (!qr)
        return code;
    code.m_size = qr->width;
    code.m_modules.resize(qr->width * qr->width);
    // Bit 0 of each libqrencode byte is the module's colour; the higher bits are flags.
    for (int i = 0; i < qr->width * qr->width; ++i)
        code.m_modules[i] = qr->data[i] & 1;
    return code;
}
