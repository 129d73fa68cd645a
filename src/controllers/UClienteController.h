#pragma once

#include "models/U_ClienteModel.h"

#include <QString>

#include <memory>

// Host of the postal-code (CEP) lookup on the ViaCEP service ([Servicos] ViaCep).
class TClienteController {
public:
    TClienteController() : m_model(std::make_unique<TClienteModel>()) {}

    // Street, city and state of the last successful lookup; empty until then.
    QString Endereco, Cidade, UF;
    // True only when the last lookup found the CEP and filled the three fields.
    bool Encontrado = false;

    // Looks the CEP up and fills the fields. Returns nullptr (callers read the fields).
    // An empty CEP sends nothing; an answer other than 200 leaves the fields as they were.
    // Throws std::runtime_error("Cep inválido.") when the service cannot be reached or its answer
    // is not an address (including ViaCEP's {"erro": true} for an unknown CEP).
    TClienteController* PegarCEP(const QString& CEP);

    // The lookup waits at most this long: the call blocks the window.
    static constexpr int TempoLimiteMs = 5000;

private:
    std::unique_ptr<TClienteModel> m_model;
};
