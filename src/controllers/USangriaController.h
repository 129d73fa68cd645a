#pragma once

#include "models/U_SangriaModel.h"

#include <memory>

class TSangriaController {
public:
    TSangriaController() : m_model(std::make_unique<TSangriaModel>()) {}
    TSangriaModel& SangriaModel() { return *m_model; }

    // Stamps the session company's tenant keys and records the withdrawal.
    bool inserir();

private:
    std::unique_ptr<TSangriaModel> m_model;
};
