#pragma once

#include "support/CaixaSimulada.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Several headless tills of the standard shop's company at once, each with a register and a
// cashier of its own and a process of its own (tests/faults/caixa_simulada), on the test
// database (a single server or a cluster, as TestDatabase has it; on a cluster till i lists the
// nodes starting from node i, so the tills write through different nodes).
class CaixasSimuladas {
public:
    struct Caixa {
        int caixaId = 0;
        int operadorId = 0;
        QString login, senha; // the cashier who logs in at this till
        QString config; // its workstation INI file
        QList<CaixaSimulada::Venda> vendas; // as the till saw them, after rodar()
        double segundos = 0;                // the till's own time for its sales
        int baixasAdiadas = 0;              // write-offs refused at the sale, settled later
    };

    // Creates `n` registers and cashiers (names with `prefixo`), opens each register; the shop's
    // products sold are `codigos`. Needs DM (the standard shop's data module) for the openings.
    CaixasSimuladas(int n, const QStringList& codigos, const QString& prefixo = QStringLiteral("SIM"));

    // Every till rings up `vendas` sales at once; *segundos is the wall time from the common
    // start to the last till's end. False with *erro when a till failed or did not finish.
    bool rodar(int vendas, int maxItens, double* segundos, QString* erro, int limiteSegundos = 3600);

    QList<Caixa>& caixas() { return m_caixas; }

private:
    QTemporaryDir m_dir;
    QString m_codigos;
    QList<Caixa> m_caixas;
};
