#pragma once

#include <QString>

// A manual opening of a register's cash drawer as the call that records it needs it.
class TGavetaModel {
public:
    int Caixa = 0;
    QString Motivo;
    int CodEmpresa = 0;
    QString CodCnpj;

    // Records the opening under the supervisor's consent given on this connection, which the
    // server consumes; false when it refused or could not be asked (no message).
    bool AbrirGaveta();
};
