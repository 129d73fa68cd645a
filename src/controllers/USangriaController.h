#pragma once

#include "models/U_SangriaModel.h"

#include <memory>

class TSangriaController {
public:
    TSangriaController() : m_model(std::make_unique<TSangriaModel>()) {}
    TSangriaModel& SangriaModel() { return *m_model; }

    // Stamps the session company's tenant keys and records the withdrawal. The moment goes to
    // the server to the whole second. When the answer is lost the withdrawal list is read back:
    // true when the withdrawal is in it. When even that fails the outcome stays unknown, and
    // the next try of the same withdrawal sends the same moment, which the server records once.
    bool inserir();

private:
    std::unique_ptr<TSangriaModel> m_model;
};
