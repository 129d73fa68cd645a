#pragma once

#include <libxml/tree.h>

#include <QByteArray>

// The state's rules on each item's tax codes, CFOP and GTINs (MOC 7.0 Anexo I with NT 2024.001
// v1.20), as the stand-in applies them to a note: 590 a CST from a CRT 1/4 emitter, 591 a CSOSN
// from a CRT 2/3 one; 725 a CFOP outside the NFC-e list; a MEI's (CRT 4) CSOSN other than
// 102/300 (782) and CFOP other than 5102 (337); 885/886 a GTIN on only one of cEAN and cEANTrib.
struct RejeicaoTributacao {
    int cStat = 0; // 0: the items pass
    QByteArray motivo;
};

RejeicaoTributacao regrasTributacao(xmlNode* raiz);
