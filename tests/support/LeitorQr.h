#pragma once

#include <QImage>
#include <QString>

// What zbarimg (Debian's zbar-tools) reads from a picture: the text of its one QR code, or an
// explanation in brackets when it reads none.
QString lerQr(const QImage& imagem);
