#pragma once

#include "models/U_ContasReceberModel.h"

#include <memory>

// Calls for the accounts-receivable window. Each operation first copies the session company's
// tenant keys into the model. Inserir and Alterar say the outcome ("Dados gravados com sucesso." or
// "Erro ao gravados os dados.", caption "TILVAR"), reloading the list first on success; Excluir and
// Consultar show nothing.
class TContasReceberController {
public:
    TContasReceberController() : m_model(std::make_unique<TContasReceberModel>()) {}
    TContasReceberModel& ContasReceberModel() { return *m_model; }

    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar();

private:
    void carimbar();
    std::unique_ptr<TContasReceberModel> m_model;
};
