#pragma once

#include "fiscal/NotaFiscal.h"
#include "fiscal/Xml.h"

#include <QDate>
#include <QList>

// The tax reform's IBS and CBS on the NFC-e (LC 214/2025, NT 2025.002-RTC): the item's IBSCBS
// group (type TTribNFe), the note's IBSCBSTot and vNFTot. Amounts are rounded per item to the
// cent; the totals are the items' sums.
namespace nfce {

struct TotaisIbsCbs {
    Currency vBC, vIBSUF, vIBSMun, vCBS;
};

// The rate after the table's reduction: p x (1 - pRed/100), four decimals.
Currency aliquotaEfetiva(Currency aliquota, Currency reducao);
// base x percent / 100, to the cent (half away from zero).
Currency valorTributo(Currency base, Currency percentual);

// The item's IBS/CBS base (NT 2025.002, UB16): vProd + vOutro - vDesc - vICMS - vPIS - vCOFINS
// (the other terms are always zero on this program's notes).
Currency baseIbsCbs(Currency valorItem, Currency vICMS, Currency vPIS, Currency vCOFINS);

// Throws XmlError when the note carries the group and its year has no rates.
void conferirIbsCbs(const Nota& nota);

// Appends <IBSCBS> at the end of <imposto>: CST, cClassTrib and, when the CST takes it,
// gIBSCBS (vBC, gIBSUF, gIBSMun, vIBS, gCBS; gRed when the code reduces the rate).
void grupoIbsCbs(xmlNode* imposto, const Nota& nota, const Item& item, Currency base,
                 TotaisIbsCbs& totais);

// Appends <IBSCBSTot> and <vNFTot> to <total>, after ICMSTot. In these years the IBS and CBS are
// not charged on top of the price, so vNFTot is vNF.
void totaisIbsCbs(xmlNode* total, const TotaisIbsCbs& totais, Currency vNF);

// The manager's warning (empty: none): from 1 December, when next year's notes carry the group
// and next year has no rates.
QString avisoAliquotasIbsCbs(const QDate& hoje, const QList<int>& anosComAliquota,
                             bool exigidoProximoAno);

} // namespace nfce
