#pragma once

#include "fiscal/NotaFiscal.h"
#include "fiscal/Xml.h"

#include <QByteArray>
#include <QString>

// The technical responsible's group of the NFC-e (infRespTec: CNPJ, contact, e-mail, phone and,
// where the state issued a CSRT, idCSRT and hashCSRT).
namespace nfce {

// The note's access key as the builder makes it (cUF, AAMM of dhEmi, CNPJ, 65, series, number,
// tpEmis, cNF, DV): the key the CSRT hash is made over, known before the note is built.
QString chaveDaNota(const Nota& nota);

// Base64(SHA-1(CSRT + key)), 28 characters.
QString hashCsrt(const QByteArray& csrt, const QString& chave);

// Puts <infRespTec> at its place in <infNFe>: after infAdic / exporta / compra / cana, before
// infSolicNFF and agropecuario. Nothing when r.cnpj is empty. Throws XmlError when the hash was
// made for another key than `chave`.
void acrescentarRespTec(xmlNode* infNFe, const ResponsavelTecnico& r, const QString& chave);

} // namespace nfce
