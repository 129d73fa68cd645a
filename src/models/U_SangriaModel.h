#pragma once

#include "platform/TDateTime.h"

#include <QString>

// One cash withdrawal as the call that records it needs it.
class TSangriaModel {
public:
    TDateTime DataHora;
    double Valor = 0;
    QString Motivo;
    int Operador = 0;
    int Caixa = 0;
    int CodEmpresa = 0;
    QString CodCnpj;

    // Records the withdrawal; false when anything failed (no message).
    bool Inserir();
};
