#pragma once

#include <QString>
#include <QTemporaryDir>

// A MariaDB server of one test binary alone, started with scripts/db in a folder of its own
// (data in memory), which the test may kill with SIGKILL and start again without touching the
// shared test server. Stopped, and its data removed, when destroyed. Every wait is bounded.
class ServidorPrivado {
public:
    ServidorPrivado(); // installs and starts it; ends the test binary when that fails
    ~ServidorPrivado();
    ServidorPrivado(const ServidorPrivado&) = delete;
    ServidorPrivado& operator=(const ServidorPrivado&) = delete;

    QString pasta() const { return m_dir.path(); }
    int porta() const { return m_porta; }
    // Makes TestDatabase (and so StandardShop) use this server; call before their first use.
    void usarNosTestes() const;

    // SIGKILL, then waits until the process is gone. Safe from any thread.
    void matar();
    // scripts/db start on the same folder and port; true once it answers. Safe from any thread.
    bool iniciar();
    void matarEReiniciar() { matar(); iniciar(); }

private:
    QTemporaryDir m_dir;
    int m_porta = 0;
};
