#include "fiscal/FusoHorario.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

namespace nfce {

namespace {

struct ZonaUf {
    const char* uf;
    const char* zona;
};

// Each state's legal time (Decreto 2.784/1913 as amended by Lei 12.876/2013; no daylight saving
// since Decreto 9.772/2019, which the zone database carries).
constexpr ZonaUf kZonasUf[] = {
    {"AC", "America/Rio_Branco"}, {"AL", "America/Maceio"},     {"AM", "America/Manaus"},
    {"AP", "America/Belem"},      {"BA", "America/Bahia"},      {"CE", "America/Fortaleza"},
    {"DF", "America/Sao_Paulo"},  {"ES", "America/Sao_Paulo"},  {"GO", "America/Sao_Paulo"},
    {"MA", "America/Fortaleza"},  {"MG", "America/Sao_Paulo"},  {"MS", "America/Campo_Grande"},
    {"MT", "America/Cuiaba"},     {"PA", "America/Belem"},      {"PB", "America/Fortaleza"},
    {"PE", "America/Recife"},     {"PI", "America/Fortaleza"},  {"PR", "America/Sao_Paulo"},
    {"RJ", "America/Sao_Paulo"},  {"RN", "America/Fortaleza"},  {"RO", "America/Porto_Velho"},
    {"RR", "America/Boa_Vista"},  {"RS", "America/Sao_Paulo"},  {"SC", "America/Sao_Paulo"},
    {"SE", "America/Maceio"},     {"SP", "America/Sao_Paulo"},  {"TO", "America/Araguaina"},
};

// Municipalities (IBGE code) whose legal time differs from their state's.
constexpr ZonaUf kZonasMunicipio[] = {
    {"2605459", "America/Noronha"},  // Fernando de Noronha (PE), UTC-2
    // Western Amazonas, UTC-5 like Acre (Lei 12.876/2013)
    {"1300060", "America/Eirunepe"}, // Amaturá
    {"1300201", "America/Eirunepe"}, // Atalaia do Norte
    {"1300607", "America/Eirunepe"}, // Benjamin Constant
    {"1300706", "America/Eirunepe"}, // Boca do Acre
    {"1301407", "America/Eirunepe"}, // Eirunepé
    {"1301506", "America/Eirunepe"}, // Envira
    {"1301654", "America/Eirunepe"}, // Guajará
    {"1301803", "America/Eirunepe"}, // Ipixuna
    {"1301951", "America/Eirunepe"}, // Itamarati
    {"1303502", "America/Eirunepe"}, // Pauini
    {"1303908", "America/Eirunepe"}, // São Paulo de Olivença
};

struct Aprendido {
    QMutex trava;
    QDateTime utc;
    QElapsedTimer desde;
    QString uf, municipio;
};

Aprendido& aprendido() {
    static Aprendido a;
    return a;
}

} // namespace

QTimeZone fusoDaLoja(const QString& uf, const QString& codMunicipio) {
    const QByteArray mun = codMunicipio.trimmed().toLatin1();
    for (const ZonaUf& z : kZonasMunicipio)
        if (mun == z.uf)
            return QTimeZone(z.zona);
    const QByteArray u = uf.trimmed().toUpper().toLatin1();
    for (const ZonaUf& z : kZonasUf)
        if (u == z.uf)
            return QTimeZone(z.zona);
    return QTimeZone("America/Sao_Paulo");
}

QDateTime comoUtc(const QDateTime& paredeUtc) {
    if (!paredeUtc.isValid())
        return {};
    return QDateTime(paredeUtc.date(), paredeUtc.time(), Qt::UTC);
}

QDateTime naLoja(const QDateTime& instante, const QString& uf, const QString& codMunicipio) {
    if (!instante.isValid())
        return {};
    return instante.toTimeZone(fusoDaLoja(uf, codMunicipio));
}

QDateTime inicioDoDia(const QDate& dia, const QString& uf, const QString& codMunicipio) {
    return QDateTime(dia, QTime(0, 0), fusoDaLoja(uf, codMunicipio)).toUTC();
}

namespace relogio {

void aprender(const QDateTime& agoraUtc, const QString& uf, const QString& codMunicipio) {
    if (!agoraUtc.isValid())
        return;
    Aprendido& a = aprendido();
    QMutexLocker l(&a.trava);
    a.utc = agoraUtc.toUTC();
    a.desde.start();
    a.uf = uf;
    a.municipio = codMunicipio;
}

bool conhecido() {
    Aprendido& a = aprendido();
    QMutexLocker l(&a.trava);
    return a.utc.isValid();
}

QDateTime agoraUtc() {
    Aprendido& a = aprendido();
    QMutexLocker l(&a.trava);
    if (!a.utc.isValid())
        return {};
    return a.utc.addMSecs(a.desde.elapsed());
}

QDateTime agoraNaLoja() {
    const QDateTime utc = agoraUtc();
    Aprendido& a = aprendido();
    QMutexLocker l(&a.trava);
    return naLoja(utc, a.uf, a.municipio);
}

} // namespace relogio

} // namespace nfce
