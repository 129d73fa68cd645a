#include "fiscal/Assinador.h"

#include <libxml/tree.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <mutex>

namespace nfce {

namespace {

constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";

void iniciarXmlsec() {
    static std::once_flag uma;
    static bool ok = false;
    std::call_once(uma, [] {
        xmlSecBase64SetDefaultLineSize(0); // no line breaks in SignatureValue
        ok = xmlSecInit() >= 0 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
    });
    if (!ok)
        throw XmlError("Não foi possível iniciar a biblioteca de assinatura (xmlsec).");
}

xmlNode* dsig(xmlNode* parent, xmlNs* ns, const char* nome) {
    return xmlNewChild(parent, ns, BAD_CAST nome, nullptr);
}

void algoritmo(xmlNode* n, const char* uri) {
    xmlNewProp(n, BAD_CAST "Algorithm", BAD_CAST uri);
}

} // namespace

void assinar(xmlDoc* doc, const Certificado& certificado, const char* elemento) {
    iniciarXmlsec();
    xmlNode* alvo = achar(xmlDocGetRootElement(doc), elemento);
    if (!alvo)
        throw XmlError("Elemento a assinar não encontrado.");
    xmlAttr* id = xmlHasProp(alvo, BAD_CAST "Id");
    if (!id)
        throw XmlError("Elemento a assinar sem Id.");
    xmlChar* idValor = xmlNodeListGetString(doc, id->children, 1);
    const QByteArray uri = QByteArray("#") + reinterpret_cast<const char*>(idValor);
    // Id is not declared as an ID without the DTD: register it for the reference.
    if (!xmlGetID(doc, idValor))
        xmlAddID(nullptr, doc, idValor, id);
    xmlFree(idValor);

    // The template, built without whitespace between its tags.
    xmlNode* sig = xmlNewNode(nullptr, BAD_CAST "Signature");
    xmlNs* ns = xmlNewNs(sig, BAD_CAST kDsig, nullptr);
    xmlSetNs(sig, ns);
    xmlAddChild(alvo->parent, sig);
    xmlNode* si = dsig(sig, ns, "SignedInfo");
    algoritmo(dsig(si, ns, "CanonicalizationMethod"), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    algoritmo(dsig(si, ns, "SignatureMethod"), "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    xmlNode* ref = dsig(si, ns, "Reference");
    xmlNewProp(ref, BAD_CAST "URI", BAD_CAST uri.constData());
    xmlNode* transforms = dsig(ref, ns, "Transforms");
    algoritmo(dsig(transforms, ns, "Transform"), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    algoritmo(dsig(transforms, ns, "Transform"), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    algoritmo(dsig(ref, ns, "DigestMethod"), "http://www.w3.org/2000/09/xmldsig#sha1");
    dsig(ref, ns, "DigestValue");
    dsig(sig, ns, "SignatureValue");

    xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(certificado.chavePem().constData()),
        static_cast<xmlSecSize>(certificado.chavePem().size()), xmlSecKeyDataFormatPem, nullptr, nullptr,
        nullptr);
    if (!chave) {
        xmlUnlinkNode(sig);
        xmlFreeNode(sig);
        throw XmlError("Chave do certificado digital ilegível.");
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = chave;
    const int r = xmlSecDSigCtxSign(ctx, sig);
    xmlSecDSigCtxDestroy(ctx); // frees the key too
    if (r < 0) {
        xmlUnlinkNode(sig);
        xmlFreeNode(sig);
        throw XmlError("Falha ao assinar o XML.");
    }
    // KeyInfo is outside SignedInfo: the signer's certificate alone, written here.
    xmlNode* x509 = dsig(dsig(sig, ns, "KeyInfo"), ns, "X509Data");
    const QByteArray b64 = certificado.certificadoDer().toBase64();
    xmlNode* c = dsig(x509, ns, "X509Certificate");
    xmlNodeAddContentLen(c, BAD_CAST b64.constData(), int(b64.size()));
}

QString digestValue(xmlDoc* doc) {
    return texto(xmlDocGetRootElement(doc), "DigestValue");
}

} // namespace nfce
