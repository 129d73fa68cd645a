#pragma once

#include "fiscal/EnderecosSefaz.h"

#include <libxml/tree.h>

#include <QString>

// What the workstation's signer agrees to do, whoever asks.
namespace regrasassinador {

// Empty when the document is one of this company's to sign with this element: an NFC-e
// (NFe/infNFe) whose key and emitter carry the CNPJ, an event (evento/infEvento) of the CNPJ on
// a key of the CNPJ, a voiding (inutNFe/infInut) of the CNPJ; never a document already signed.
// Otherwise the reason, in Portuguese.
QString conferirDocumento(xmlDoc* doc, const QString& elemento, const QString& cnpj);

// Empty when `dados` is the signed part of an offline QR code of version 3 of one of this
// company's NFC-e (chave|3|tpAmb|DD|vNF|tpIdDest|idDest). Otherwise the reason.
QString conferirQrCode(const QString& dados, const QString& cnpj);

// Empty when `url` is the address of `servico` (with its own operation) in the company's
// table (its UF and environment, with the signer's own overrides). Otherwise the reason.
QString conferirEndereco(const nfce::Enderecos& enderecos, const QString& servico,
                         const QString& operacao, const QString& url);

} // namespace regrasassinador
