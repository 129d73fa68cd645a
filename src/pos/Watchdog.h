#pragma once

#include "data/Connection.h"

#include <QObject>
#include <QThread>

class ProbeWorker;

// The till's connectivity probe: "SELECT 1" on a connection of its own, in a thread of its own,
// so the user-interface thread's connection is never touched by two threads. A probe that fails
// closes its connection; the next one opens it again. A probe asked for while another one is
// still running is skipped.
class ConnectivityWatchdog : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityWatchdog(const ConnectionSettings& settings, QObject* parent = nullptr);
    ~ConnectivityWatchdog() override;

    // The given settings with the short time-outs a probe needs.
    static ConnectionSettings probeSettings(const ConnectionSettings& base);

    // Settings for the next probes (the probe's connection is closed and reopened with them).
    void setSettings(const ConnectionSettings& settings);
    const ConnectionSettings& settings() const { return m_settings; }

    // Starts one probe and returns at once; false when skipped because one is still running.
    bool probe();
    bool busy() const { return m_busy; }

signals:
    // On the thread that owns the watchdog, once per probe.
    void probed(bool connected);

private:
    ConnectionSettings m_settings;
    QThread m_thread;
    ProbeWorker* m_worker = nullptr;
    bool m_busy = false;
};
