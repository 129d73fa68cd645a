#include "pos/Watchdog.h"

#include <exception>

// Lives in the probe thread; owns the probe's connection.
class ProbeWorker : public QObject {
    Q_OBJECT
public:
    explicit ProbeWorker(const ConnectionSettings& settings) : m_conn(settings) {}

    void setSettings(const ConnectionSettings& settings) {
        m_conn.close();
        m_conn.setSettings(settings);
    }

    void run() {
        bool connected = false;
        try {
            if (!m_conn.isOpen())
                m_conn.open();
            m_conn.selectOne();
            connected = true;
        } catch (const std::exception&) {
            m_conn.close(); // reopened by the next probe
        }
        emit done(connected);
    }

signals:
    void done(bool connected);

private:
    Connection m_conn;
};

ConnectivityWatchdog::ConnectivityWatchdog(const ConnectionSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_worker(new ProbeWorker(settings)) {
    m_thread.setObjectName(QStringLiteral("ConnectivityProbe"));
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &ProbeWorker::done, this, [this](bool connected) {
        m_busy = false;
        emit probed(connected);
    });
    m_thread.start();
}

ConnectivityWatchdog::~ConnectivityWatchdog() {
    // A running probe ends within its time-outs; the worker's connection is then closed here,
    // after its thread has finished, so no two threads ever use it.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

ConnectionSettings ConnectivityWatchdog::probeSettings(const ConnectionSettings& base) {
    ConnectionSettings s = base;
    s.connectTimeout = 2;
    s.readTimeout = 2;
    s.writeTimeout = 2;
    return s;
}

void ConnectivityWatchdog::setSettings(const ConnectionSettings& settings) {
    m_settings = settings;
    ProbeWorker* w = m_worker;
    QMetaObject::invokeMethod(
        w, [w, settings] { w->setSettings(settings); }, Qt::QueuedConnection);
}

bool ConnectivityWatchdog::probe() {
    if (m_busy)
        return false;
    m_busy = true;
    QMetaObject::invokeMethod(m_worker, &ProbeWorker::run, Qt::QueuedConnection);
    return true;
}

#include "Watchdog.moc"
