#include "fiscal/Xml.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cstdlib>
#include <cstring>

namespace nfce {

XmlDoc lerXml(const QByteArray& bytes) {
    xmlDoc* d = xmlReadMemory(bytes.constData(), int(bytes.size()), "nota.xml", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d || !xmlDocGetRootElement(d)) {
        xmlFreeDoc(d);
        throw XmlError("XML ilegível.");
    }
    return XmlDoc(d);
}

QByteArray serializar(xmlNode* node) {
    xmlBuffer* buf = xmlBufferCreate();
    xmlSaveCtxt* ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveTree(ctx, node);
    xmlSaveClose(ctx);
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return out;
}

QByteArray serializar(xmlDoc* doc) {
    return serializar(xmlDocGetRootElement(doc));
}

xmlNode* filho(xmlNode* parent, const char* nome, const QString& texto) {
    xmlNode* n = xmlNewChild(parent, nullptr, BAD_CAST nome, nullptr);
    const QByteArray t = texto.toUtf8();
    xmlNodeAddContentLen(n, BAD_CAST t.constData(), int(t.size()));
    return n;
}

xmlNode* filho(xmlNode* parent, const char* nome) {
    return xmlNewChild(parent, nullptr, BAD_CAST nome, nullptr);
}

xmlNode* achar(xmlNode* from, const char* nome) {
    if (!from || from->type != XML_ELEMENT_NODE)
        return nullptr;
    if (std::strcmp(reinterpret_cast<const char*>(from->name), nome) == 0)
        return from;
    for (xmlNode* c = from->children; c; c = c->next)
        if (xmlNode* n = achar(c, nome))
            return n;
    return nullptr;
}

QString texto(xmlNode* from, const char* nome) {
    xmlNode* n = achar(from, nome);
    if (!n)
        return {};
    xmlChar* c = xmlNodeGetContent(n);
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return t;
}

QString dataHoraXml(const QDateTime& momento) {
    const int offset = momento.offsetFromUtc() / 3600;
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QStringLiteral("%1:00").arg(std::abs(offset), 2, 10, QLatin1Char('0'));
}

QDateTime lerDataHoraXml(const QString& texto) {
    QDateTime d = QDateTime::fromString(texto, Qt::ISODate);
    if (!d.isValid())
        return {};
    return d.toUTC(); // the instant, whatever offset the state wrote
}

} // namespace nfce
