#include "sefaz/RegrasRelogio.h"

#include "sefaz/SefazSimulada.h"

#include <atomic>

namespace relogioSimulado {

namespace {

std::atomic<int> g_desvio{0};
constexpr int kToleranciaSegundos = 5 * 60;

} // namespace

QDateTime agoraUtc() {
    return QDateTime::currentDateTimeUtc().addSecs(g_desvio.load());
}

QByteArray agoraBrasilia() {
    return agoraUtc().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate).toLatin1();
}

void desviar(int segundos) {
    g_desvio = segundos;
}

int conferirDhEmi(const QString& dhEmi, bool contingencia) {
    if (contingencia)
        return 0;
    const QDateTime emissao = QDateTime::fromString(dhEmi, Qt::ISODate);
    if (!emissao.isValid())
        return 0; // the schema check has refused it already
    const qint64 adiantada = agoraUtc().secsTo(emissao);
    if (adiantada > kToleranciaSegundos)
        return 703;
    if (adiantada < -kToleranciaSegundos)
        return 704;
    return 0;
}

QByteArray motivo(int cStat) {
    return cStat == 703 ? "Rejeicao: Data-Hora de Emissao posterior ao horario de recebimento"
                        : "Rejeicao: NFC-e com Data-Hora de emissao atrasada";
}

} // namespace relogioSimulado

void SefazSimulada::setDesvioRelogio(int segundos) {
    relogioSimulado::desviar(segundos);
}
