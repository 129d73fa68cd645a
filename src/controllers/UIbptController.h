#pragma once

#include "models/U_IbptModel.h"

#include <memory>

// The IBPT table of the session's company: what is in use, the manager's import of a file, and
// the notice a manager gets when it is past its validity.
class TIbptController {
public:
    TIbptController() : m_model(std::make_unique<TIbptModel>()) {}
    TIbptModel& IbptModel() { return *m_model; }

    // False when the server could not be asked (no message).
    bool Consultar(TIbptModel::Situacao* s);
    // Reads the file (ibpt::ErroTabela naming the bad lines) and replaces the company's table
    // (DbError with the server's reason). Returns the table now in use.
    TIbptModel::Situacao Importar(const QString& caminho);

    // What a manager is told about the table on `hoje`: past its validity, or of another state
    // than the company's; empty when nothing.
    static QString Aviso(const TIbptModel::Situacao& s, const QDate& hoje);
    // "SP, versão 26.1.L, vigência 20/06/2026 a 31/08/2026, 13.012 linhas".
    static QString Descricao(const TIbptModel::Situacao& s);

private:
    std::unique_ptr<TIbptModel> m_model;
};
