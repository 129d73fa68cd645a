#pragma once

#include "fiscal/NotaFiscal.h"

#include <libxml/tree.h>

#include <QString>

// An item's ICMS, PIS and COFINS groups by the company's tax regime (CRT):
//   1 Simples Nacional, 4 MEI: CSOSN (ICMSSN102 for 102/103/300/400, ICMSSN500), PIS and COFINS
//     as CST 99 without amounts; a MEI only CSOSN 102 or 300 and CFOP 5102.
//   2 Simples over the sub-limit, 3 regime normal: the ICMS CST (ICMS00, ICMS20 with the base
//     reduction, ICMS40 for 40/41, ICMS60), PIS and COFINS as the product says (01/02 by rate,
//     04 to 09 not taxed, others without amounts).
namespace nfce {

struct TributosTotais {
    Currency vBC, vICMS, vPIS, vCOFINS;
};

// Why the item's ICMS code cannot go on a note of regime `crt` (Portuguese), or empty.
QString motivoTributosItem(int crt, const Item& it);

// Appends the item's ICMS, PIS and COFINS groups to <imposto> and adds their amounts to `t`;
// `total` is what the sale charged for the item. Throws XmlError with the reason when the
// item's codes do not suit the regime.
void tributosItem(xmlNode* imposto, int crt, const Item& it, Currency total, TributosTotais& t);

} // namespace nfce
