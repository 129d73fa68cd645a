#pragma once

#include "data/Connection.h"

#include <QString>
#include <QTemporaryDir>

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
    QTemporaryDir m_dir;
};
