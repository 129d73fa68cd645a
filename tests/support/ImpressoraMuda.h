#pragma once

#include <QList>
#include <QString>

// A network printer that never answers: a listener whose accept queue is full, so a new
// connection request is dropped unanswered and connecting waits until the caller gives up.
// Closed when destroyed.
class ImpressoraMuda {
public:
    ImpressoraMuda();
    ~ImpressoraMuda();
    ImpressoraMuda(const ImpressoraMuda&) = delete;
    ImpressoraMuda& operator=(const ImpressoraMuda&) = delete;

    // "tcp:127.0.0.1:PORT"; empty when the listener could not be set up.
    QString porta() const { return m_porta; }

private:
    QList<int> m_fds;
    QString m_porta;
};
