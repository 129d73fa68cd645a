#pragma once

#include "platform/Currency.h"

#include <QString>

// A product's fiscal codes as an NFC-e takes them (the server's fn_FiscalProdutoInvalido and
// fn_TributacaoRegime say the same): NCM empty or 8 digits, CFOP 0 or one of the list an NFC-e
// accepts, CSOSN 102/103/300/400/500, ICMS CST 00/20/40/41/60, CEST empty or 7 digits. Empty codes
// pass motivoFiscalProduto; motivoRegimeProduto asks for the code the company's regime uses.
namespace nfce {

// The CFOPs an NFC-e accepts (MOC 7.0 rule I08-150, and 5910 since NT 2024.001 v1.10).
bool cfopNFCe(int cfop);

// Why the codes cannot be stored (Portuguese), or empty.
QString motivoFiscalProduto(const QString& ncm, int cfop, const QString& csosn, const QString& cst,
                            const QString& cest);

// Why the codes do not suit the regime `crt` (Portuguese), or empty: CRT 1 and 4 need a CSOSN,
// CRT 2 and 3 a CST (CST 20 with its base reduction, 0 to 100 % exclusive); a MEI (CRT 4) keeps
// to CSOSN 102 or 300 and CFOP 5102 (0: not given yet).
QString motivoRegimeProduto(int crt, int cfop, const QString& csosn, const QString& cst,
                            Currency reducaoBase);

} // namespace nfce
