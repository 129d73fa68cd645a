#pragma once

#include <QByteArray>
#include <QVector>

// A QR code's module matrix (libqrencode), for the screen (QPainter) and the printer's raster
// fallback. Byte mode, the whole text in one symbol, the smallest version that holds it.
class QrCode {
public:
    enum class Level { L, M, Q, H };

    // Empty (size() == 0) when the text does not fit in a QR code at that level.
    static QrCode encode(const QByteArray& text, Level level = Level::M);

    int size() const { return m_size; } // modules per side, quiet zone not included
    bool isEmpty() const { return m_size == 0; }
    bool dark(int x, int y) const { return m_modules[y * m_size + x] != 0; }

private:
    int m_size = 0;
    QVector<unsigned char> m_modules;
};
