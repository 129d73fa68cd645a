#pragma once

#include "models/U_VendedorModel.h"

#include <memory>

// Salesperson calls: each operation stamps the tenant keys and makes one model call.
class TVendedorController {
public:
    TVendedorController() : m_model(std::make_unique<TVendedorModel>()) {}
    TVendedorModel& FuncionarioModel() { return *m_model; }

    bool Consulta();

private:
    std::unique_ptr<TVendedorModel> m_model;
};
