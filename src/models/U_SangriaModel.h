#pragma once

#include "platform/TDateTime.h"

#include <QString>

// One cash withdrawal as the call that records it needs it.
class TSangriaModel {
public:
    TDateTime DataHora;
    double Valor = 0;
    QString Motivo;
    QString Chave; // the withdrawal's key: sent again, it is recorded once (empty: none)
    int Operador = 0;
    int Caixa = 0;
    int CodEmpresa = 0;
    QString CodCnpj;

    // Records the withdrawal; false when anything failed (no message).
    bool Inserir();
    // Reads back the withdrawals of the register's open movement and sets *recorded when this
    // one (same moment to the second, amount, reason and operator) is among them; false when
    // the list could not be read.
    bool ConsultaSangrias(bool* recorded);
};
