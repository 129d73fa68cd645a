#pragma once

#include <QByteArray>

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF, no reflection, no final xor), as the Pix BR Code
// closes its payload; "123456789" gives 0x29B1.
quint16 crc16CcittFalse(const QByteArray& data);
