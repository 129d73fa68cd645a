#pragma once

#include "data/Connection.h"

#include <QString>
#include <QTemporaryDir>

// Servers a test starts, kills and brings back on its own, apart from the shared test server.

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

private:
    QTemporaryDir m_dir;
    int m_porta = 0;
};

// A Galera cluster of three nodes of one test binary alone (scripts/db cluster, data in memory),
// whose nodes the test may kill with SIGKILL and bring back. Stopped, and its data removed, when
// destroyed. Every wait is bounded.
class ClusterPrivado {
public:
    ClusterPrivado(); // starts it; ends the test binary when that fails
    ~ClusterPrivado();
    ClusterPrivado(const ClusterPrivado&) = delete;
    ClusterPrivado& operator=(const ClusterPrivado&) = delete;

    QString pasta() const { return m_dir.path(); }
    // Makes TestDatabase (and so StandardShop) use this cluster; call before their first use.
    void usarNosTestes() const;
    int porta(int no) const; // client port of node 1..3
    // The admin account of the test database on one node only.
    ConnectionSettings adminNo(int no) const;

    void matar(int no);           // SIGKILL, then waits until the process is gone
    bool iniciar(QString* saida = nullptr); // brings back every node that is down

private:
    static int primeiraPorta();
    QTemporaryDir m_dir;
};
