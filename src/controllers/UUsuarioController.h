#pragma once

#include "models/U_UsuarioModel.h"

#include <memory>

class TUsuarioController {
public:
    TUsuarioController() : m_model(std::make_unique<TUsuarioModel>()) {}
    TUsuarioModel& UsuarioModel() { return *m_model; }

    bool ConsultaLogin();
    bool Consultar();
    bool Inserir();
    bool Alterar();
    bool Excluir();

    // Salt (installation setting) + password, UTF-8, SHA-256, 64 lower-case hex digits.
    static QString HashSenha(const QString& Senha);
    static QString HashSenha(const QString& salt, const QString& Senha);
    // True when the current row of DM->CdsUsuario is a manager; otherwise says
    // "Este login não tem permissão!" and returns false. No server call.
    bool Permissao();

private:
    std::unique_ptr<TUsuarioModel> m_model;
};
