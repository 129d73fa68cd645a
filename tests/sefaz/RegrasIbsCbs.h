#pragma once

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

// The stand-in's checks of the IBS/CBS group (NT 2025.002-RTC) on an NFC-e, as the state's
// service applies them, with its codes: 1115 group missing where due (CRT 3 from 2026, CRT 1, 2
// and 4 from 04/01/2027), 1021/1022 gIBSCBS present where the CST forbids it / missing where it
// needs it, 1026/1027 IBS-UF rate of the year, 1036 IBS-Mun rate, 1037 CBS rate, 1041/1052/1069
// an item's amount differs from base x rate (to the cent), 1119 IBSCBSTot missing, 1076, 1080,
// 1084, 1085, 1091 a total differs from the items' sum. The base (vProd + vOutro - vDesc -
// vICMS - vPIS - vCOFINS), vIBS = vIBSUF + vIBSMun and vItem/vNFTot (present with the group,
// their sum equal) are checked too; their rule codes were not confirmed, so they answer 999
// ("Erro não catalogado") with the reason.
namespace sefaz {

struct Rejeicao {
    int cStat = 0; // 0: the note passes
    QByteArray motivo;
};

Rejeicao regrasIbsCbs(xmlNode* raiz);

} // namespace sefaz
