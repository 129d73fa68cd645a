#pragma once

#include "models/U_UsuarioModel.h"

#include <memory>

class TUsuarioController {
public:
    TUsuarioController() : m_model(std::make_unique<TUsuarioModel>()) {}
    TUsuarioModel& UsuarioModel() { return *m_model; }

    // The server compares the password: a row comes back only for the right one.
    bool ConsultaLogin();
    bool RetomarSessao(const QString& token);
    bool Consultar();
    bool Inserir();
    bool Alterar();
    bool Excluir();

    // True when the current row of DM->CdsUsuario is a manager; otherwise says
    // "Este login não tem permissão!" and returns false. No server call.
    bool Permissao();

private:
    std::unique_ptr<TUsuarioModel> m_model;
};
