#pragma once

#include "models/U_RespTecModel.h"

class ResultSet;

// The technical responsible (infRespTec) for "Configuração Fiscal" and for the notes: each note
// carries the responsible the server holds, with the CSRT hash the server makes over its key.
class TRespTecController {
public:
    // False when the call failed (the window shows nothing stored).
    bool Consulta(ResultSet& rs);
    // Errors are not caught (the window shows the server's reason).
    void Gravar(const TRespTecModel::Dados& d);
    // The group for note `nota` (reserved on the server), built from what the note will be.
    // Throws on a database error: a note of a state that demands the group must not leave
    // without it.
    nfce::ResponsavelTecnico ParaNota(int nota, const nfce::Nota& dados);

private:
    TRespTecModel m_model;
};
