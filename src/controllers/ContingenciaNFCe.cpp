#include "controllers/ContingenciaNFCe.h"

#include <QMutex>
#include <QMutexLocker>

namespace ContingenciaNFCe {

namespace {

QMutex& trava() {
    static QMutex m;
    return m;
}

QDateTime& desde() {
    static QDateTime d;
    return d;
}

} // namespace

bool ativa() {
    QMutexLocker l(&trava());
    return desde().isValid();
}

QDateTime inicio() {
    QMutexLocker l(&trava());
    return desde();
}

void entrar(const QDateTime& quando) {
    QMutexLocker l(&trava());
    if (!desde().isValid())
        desde() = QDateTime(quando.date(), QTime(quando.time().hour(), quando.time().minute(),
                                                 quando.time().second()));
}

void sair() {
    QMutexLocker l(&trava());
    desde() = QDateTime();
}

} // namespace ContingenciaNFCe
