#pragma once

#include "models/U_TentativaAcessoModel.h"

#include <memory>

class TTentativaAcessoController {
public:
    TTentativaAcessoController() : m_model(std::make_unique<TTentativaAcessoModel>()) {}
    TTentativaAcessoModel& TentativaAcessoModel() { return *m_model; }

    // Each stamps the session company's tenant keys first; manager only on the server.
    bool Consultar();
    bool ConsultarBloqueios();
    bool Desbloquear();

private:
    std::unique_ptr<TTentativaAcessoModel> m_model;
};
