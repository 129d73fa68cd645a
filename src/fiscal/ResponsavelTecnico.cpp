#include "fiscal/ResponsavelTecnico.h"

#include "fiscal/ChaveAcesso.h"

#include <QCryptographicHash>

#include <cstring>

namespace nfce {

QString chaveDaNota(const Nota& n) {
    return montarChave(codigoUF(n.emitente.uf), n.emissao.toString(QStringLiteral("yyMM")),
                       n.emitente.cnpj, n.serie, n.numero, n.tpEmis, n.cnf);
}

QString hashCsrt(const QByteArray& csrt, const QString& chave) {
    return QString::fromLatin1(
        QCryptographicHash::hash(csrt + chave.toLatin1(), QCryptographicHash::Sha1).toBase64());
}

void acrescentarRespTec(xmlNode* inf, const ResponsavelTecnico& r, const QString& chave) {
    if (r.cnpj.isEmpty())
        return;
    const bool csrt = !r.hashCsrt.isEmpty();
    if (csrt && r.chave != chave)
        throw XmlError("Hash do CSRT calculado para outra chave de acesso.");
    xmlNode* grupo = xmlNewNode(inf->ns, BAD_CAST "infRespTec");
    // Schema order: ... infAdic, exporta, compra, cana, infRespTec, infSolicNFF, agropecuario.
    xmlNode* depois = nullptr;
    for (xmlNode* c = inf->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE &&
            (std::strcmp(reinterpret_cast<const char*>(c->name), "infSolicNFF") == 0 ||
             std::strcmp(reinterpret_cast<const char*>(c->name), "agropecuario") == 0)) {
            depois = c;
            break;
        }
    if (depois)
        xmlAddPrevSibling(depois, grupo);
    else
        xmlAddChild(inf, grupo);
    filho(grupo, "CNPJ", r.cnpj);
    filho(grupo, "xContato", r.contato.simplified().left(60));
    filho(grupo, "email", r.email.trimmed().left(60));
    filho(grupo, "fone", r.fone);
    if (csrt) {
        filho(grupo, "idCSRT", r.idCsrt);
        filho(grupo, "hashCSRT", r.hashCsrt);
    }
}

} // namespace nfce
