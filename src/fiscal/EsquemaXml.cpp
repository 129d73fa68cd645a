#include "fiscal/EsquemaXml.h"

#include "fiscal/Xml.h"

#include <libxml/xmlschemas.h>

#include <QHash>
#include <QMutex>

namespace nfce {

namespace {

struct Esquema {
    xmlSchema* schema = nullptr;
};

void coletar(void* ctx, xmlError* e) {
    auto* erros = static_cast<QStringList*>(ctx);
    QString m = QString::fromUtf8(e->message).trimmed();
    erros->append(QStringLiteral("linha %1: %2").arg(e->line).arg(m));
}

xmlSchema* compilado(const QString& arquivo) {
    static QMutex mutex;
    static QHash<QString, xmlSchema*> cache;
    QMutexLocker trava(&mutex);
    if (xmlSchema* s = cache.value(arquivo))
        return s;
    xmlSchemaParserCtxt* p = xmlSchemaNewParserCtxt(arquivo.toLocal8Bit().constData());
    xmlSchema* s = p ? xmlSchemaParse(p) : nullptr;
    xmlSchemaFreeParserCtxt(p);
    if (s)
        cache.insert(arquivo, s);
    return s;
}

} // namespace

QStringList validarEsquema(const QByteArray& xml, const QString& arquivoXsd) {
    xmlSchema* s = compilado(arquivoXsd);
    if (!s)
        return {QStringLiteral("esquema ilegível: %1").arg(arquivoXsd)};
    QStringList erros;
    XmlDoc doc;
    try {
        doc = lerXml(xml);
    } catch (const XmlError& e) {
        return {QString::fromUtf8(e.what())};
    }
    xmlSchemaValidCtxt* v = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(v, coletar, &erros);
    const int r = xmlSchemaValidateDoc(v, doc.get());
    xmlSchemaFreeValidCtxt(v);
    if (r != 0 && erros.isEmpty())
        erros << QStringLiteral("documento inválido");
    return erros;
}

} // namespace nfce
