// The stand-in's rules for the technical responsible (infRespTec): the states that activated the
// group refuse a note without it (972); Paraná also wants the CSRT's identifier and hash, the
// hash being Base64(SHA-1(CSRT + key)) with the CSRT the stand-in was given (975).
#include "fiscal/ResponsavelTecnico.h"
#include "sefaz/SefazSimulada.h"

namespace {

// AL, AM, MS, PE, PR, SC, TO by their IBGE codes (the key's first two digits).
bool exigeRespTec(const QString& cUF) {
    static const QStringList ufs{QStringLiteral("27"), QStringLiteral("13"), QStringLiteral("50"),
                                 QStringLiteral("26"), QStringLiteral("41"), QStringLiteral("42"),
                                 QStringLiteral("17")};
    return ufs.contains(cUF);
}

} // namespace

void SefazSimulada::setCsrt(int idCsrt, const QByteArray& csrt) {
    m_idCsrt = idCsrt;
    m_csrt = csrt;
}

SefazSimulada::Recusa SefazSimulada::conferirRespTec(xmlNode* raiz, const QString& chave) const {
    const QString cUF = chave.left(2);
    xmlNode* grupo = nfce::achar(raiz, "infRespTec");
    if (!grupo)
        return exigeRespTec(cUF)
                   ? Recusa{972, "Rejeicao: Obrigatoria as informacoes do Responsavel Tecnico"}
                   : Recusa{};
    if (cUF != QLatin1String("41"))
        return {};
    const QString id = nfce::texto(grupo, "idCSRT");
    const QString hash = nfce::texto(grupo, "hashCSRT");
    if (id.isEmpty() || hash.isEmpty())
        return {975, "Rejeicao: Obrigatoria a informacao do identificador do CSRT e do Hash do CSRT"};
    if (id.toInt() != m_idCsrt || hash != nfce::hashCsrt(m_csrt, chave))
        return {975, "Rejeicao: Hash do CSRT difere do calculado"};
    return {};
}
