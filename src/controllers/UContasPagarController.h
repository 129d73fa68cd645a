#pragma once

#include "models/U_ContasPagarModel.h"

#include <memory>

// Calls for the accounts-payable window. Each operation first copies the session company's tenant
// keys into the model. Inserir and Alterar say the outcome ("Dados gravados com sucesso." or "Erro
// ao gravados os dados.", caption "TILVAR"); Excluir and Consultar show nothing.
class TContasPagarController {
public:
    TContasPagarController() : m_model(std::make_unique<TContasPagarModel>()) {}
    TContasPagarModel& ContasPagarModel() { return *m_model; }

    bool Inserir();
    bool Alterar(); // on success the list is reloaded before the message
    bool Excluir();
    bool Consultar();

private:
    void carimbar();
    std::unique_ptr<TContasPagarModel> m_model;
};
