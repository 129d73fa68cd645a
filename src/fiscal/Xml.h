#pragma once

#include <libxml/tree.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>

// Small helpers over libxml2 for the fiscal documents: an owning document pointer, element
// building, parsing and finding by local name.
namespace nfce {

inline constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// A document that could not be read or built; the message is Portuguese.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses bytes (no network, no entity expansion); throws XmlError.
XmlDoc lerXml(const QByteArray& bytes);

// The element's serialisation (no declaration, no formatting).
QByteArray serializar(xmlNode* node);
// The document's root without the XML declaration.
QByteArray serializar(xmlDoc* doc);

// Appends an element with the text (escaped) to parent; returns it.
xmlNode* filho(xmlNode* parent, const char* nome, const QString& texto);
xmlNode* filho(xmlNode* parent, const char* nome);

// The first element below `from` (depth first, itself included) with this local name.
xmlNode* achar(xmlNode* from, const char* nome);
// The text of the first such element, or empty.
QString texto(xmlNode* from, const char* nome);

// A moment as the schemas take it: the moment's own zone with a whole-hour offset
// (AAAA-MM-DDThh:mm:ss-03:00); pass it in the shop's zone (FusoHorario.h).
QString dataHoraXml(const QDateTime& momento);
// The state's moment read back as an instant in UTC; invalid when unreadable.
QDateTime lerDataHoraXml(const QString& texto);

} // namespace nfce
