#pragma once

#include "models/U_GavetaModel.h"

#include <memory>

class TGavetaController {
public:
    TGavetaController() : m_model(std::make_unique<TGavetaModel>()) {}
    TGavetaModel& GavetaModel() { return *m_model; }

    // Stamps the session company's tenant keys and records the manual opening of the drawer.
    bool AbrirGaveta();

private:
    std::unique_ptr<TGavetaModel> m_model;
};
