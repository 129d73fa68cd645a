#pragma once

#include "models/U_EmpresaModel.h"

#include <memory>

class TEmpresaController {
public:
    TEmpresaController() : m_model(std::make_unique<TEmpresaModel>()) {}
    TEmpresaModel& EmpresaModel() { return *m_model; }
    bool Consultar() { return m_model->Consultar(); }

private:
    std::unique_ptr<TEmpresaModel> m_model;
};
