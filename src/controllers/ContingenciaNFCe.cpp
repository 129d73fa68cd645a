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
        desde() = quando.toUTC().addMSecs(-quando.time().msec()); // whole seconds
}

void sair() {
    QMutexLocker l(&trava());
    desde() = QDateTime();
}

} // namespace ContingenciaNFCe
