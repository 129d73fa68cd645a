#pragma once

#include <QString>

// A product's fiscal codes as an NFC-e takes them (the server's fn_FiscalProdutoInvalido says the
// same): NCM empty or 8 digits, CFOP 0 or four digits, CSOSN 102/103/300/400/500, ICMS CST
// 00/40/41/60, CEST empty or 7 digits. Empty codes pass here; the ring-up refuses a product that
// lacks what its company's regime needs.
namespace nfce {

// Why the codes cannot be stored (Portuguese), or empty.
QString motivoFiscalProduto(const QString& ncm, int cfop, const QString& csosn, const QString& cst,
                            const QString& cest);

} // namespace nfce
