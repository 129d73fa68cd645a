#pragma once

#include "fiscal/Certificado.h"
#include "fiscal/Xml.h"

// Enveloped XMLDSig (xmlsec, OpenSSL) of a fiscal document's signed element (infNFe, infEvento,
// infInut): C14N 1.0, RSA-SHA1, one reference to the element's Id with the enveloped and C14N
// transforms, the signer's certificate in KeyInfo. Signature becomes the last child of the
// element's parent; nothing in the document is re-indented.
namespace nfce {

// Throws XmlError when the element is missing or the signing fails.
void assinar(xmlDoc* doc, const Certificado& certificado, const char* elemento = "infNFe");

// The DigestValue of a signed document (base64), or empty.
QString digestValue(xmlDoc* doc);

} // namespace nfce
