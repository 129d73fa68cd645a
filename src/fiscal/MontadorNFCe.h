#pragma once

#include "fiscal/NotaFiscal.h"
#include "fiscal/Xml.h"

// The NFC-e's XML (leiaute 4.00, modelo 65) from a sale: <NFe> with <infNFe>, no whitespace
// between tags, ready for the QR code (infNFeSupl) and the signature.
namespace nfce {

// A fixed-point value with `casas` decimals, '.' as separator, rounded half away from zero.
QString decimal(Currency valor, int casas);
// The value rounded to cents the same way.
Currency centavos(Currency valor);
// `pct` percent of `base` (both four decimals) in cents, half away from zero: every tax amount.
Currency percentualEmCentavos(Currency base, Currency pct);

struct NotaMontada {
    XmlDoc doc;
    QString chave;
    Currency valorTotal;    // vNF
    Currency tributos;      // vTotTrib
};

// Throws XmlError with a Portuguese reason when the sale cannot make a note (no items, a
// payment below the total, an unknown UF).
NotaMontada montarNFCe(const Nota& nota, const QString& verProc = QStringLiteral("TILVAR"));

// Adds <infNFeSupl> (qrCode, urlChave) after <infNFe>.
void acrescentarQrCode(xmlDoc* doc, const QString& qrCode, const QString& urlChave);

// The QR code's address: base + "?p=" + parameters.
QString urlQrCode(const QString& base, const QString& parametros);

// The version-2 online parameters with their hash: chave|2|tpAmb|idCSC|SHA1(... + CSC), the
// hash in upper-case hex (the server computes the same; tests and the stand-in use this).
QString parametrosQrCode(const QString& chave, int ambiente, int idCsc, const QByteArray& csc);

// The offline (contingency) form: chave|2|tpAmb|DD|vNF|digVal|idCSC|hash, digVal the hex of the
// ASCII of the base64 DigestValue, DD the day of dhEmi.
QString parametrosQrCodeOffline(const QString& chave, int ambiente, const QString& dia,
                                const QString& vNF, const QString& digestValue, int idCsc,
                                const QByteArray& csc);

// "DD|vNF|digVal" of a signed note, the part of the offline QR code the server hashes with the
// CSC. Throws XmlError when the note is not signed.
QString dadosQrCodeOffline(xmlDoc* doc);

} // namespace nfce
