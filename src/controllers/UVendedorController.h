#pragma once

#include "models/U_VendedorModel.h"

#include <memory>

// Salesperson calls: each operation stamps the tenant keys and makes one model call.
class TVendedorController {
public:
    TVendedorController() : m_model(std::make_unique<TVendedorModel>()) {}
    TVendedorModel& FuncionarioModel() { return *m_model; }

    bool Consulta();           // whole rows: managers only
    bool ConsultaOperadores(); // the operator picker's list
    // Inserir and Alterar report the outcome: on success the list is reloaded and "Dados gravados
    // com sucesso." shown; on failure "Erro ao gravados os Dados." / "Erro ao gravados os dados."
    // (caption "Pedido de Venda") after the write's own error.
    bool Inserir();
    bool Alterar();
    bool Excluir(); // no message of its own beyond the write's error

private:
    bool informar(bool gravou, const QString& falha);
    std::unique_ptr<TVendedorModel> m_model;
};
