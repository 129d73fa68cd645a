#include "fiscal/EsquemaEventos.h"

#include "fiscal/EsquemaXml.h"
#include "fiscal/EventoNFCe.h"

#include <QDir>

namespace nfce {

QStringList errosEsquemaEvento(const QByteArray& eventoAssinado, int tipo, qint64 idLote,
                               const QString& pasta) {
    if (pasta.isEmpty())
        return {};
    const QString xsd = tipo == kEventoSubstituicao ? QStringLiteral("envEventoCancSubst_v1.00.xsd")
                                                    : QStringLiteral("envEventoCancNFe_v1.00.xsd");
    return validarEsquema(montarEnvEvento(eventoAssinado, idLote), QDir(pasta).filePath(xsd));
}

QStringList errosEsquemaInutilizacao(const QByteArray& inutAssinada, const QString& pasta) {
    if (pasta.isEmpty())
        return {};
    return validarEsquema(inutAssinada, QDir(pasta).filePath(QStringLiteral("inutNFe_v4.00.xsd")));
}

QString textoFalhaEsquema(const QStringList& erros) {
    return QStringLiteral("Falha de esquema:\n") + erros.mid(0, 3).join(QLatin1Char('\n'));
}

} // namespace nfce
