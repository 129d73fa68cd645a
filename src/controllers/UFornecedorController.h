#pragma once

#include "models/U_FornecedorModel.h"

#include <memory>

// Supplier calls: each operation stamps the tenant keys and makes one model call.
class TFornecedorController {
public:
    TFornecedorController() : m_model(std::make_unique<TFornecedorModel>()) {}
    TFornecedorModel& FornecedorModel() { return *m_model; }

    bool Inserir();
    bool Alterar(); // a refusal of the server is thrown to the caller
    bool Consultar();

private:
    std::unique_ptr<TFornecedorModel> m_model;
};
