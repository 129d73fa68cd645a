#include "controllers/UContasPagarController.h"

#include "controllers/InformarGravacao.h"
#include "data/DataModule.h"

void TContasPagarController::carimbar() {
    m_model->CodEmpresa = DM->codEmpresa();
    m_model->CnpjEmp = DM->cnpj();
}

bool TContasPagarController::Inserir() {
    carimbar();
    return informarGravacao(m_model->Inserir());
}

bool TContasPagarController::Alterar() {
    carimbar();
    const bool gravou = m_model->Alterar();
    if (gravou)
        m_model->Consultar();
    return informarGravacao(gravou);
}

bool TContasPagarController::Excluir() {
    carimbar();
    return m_model->Excluir();
}

bool TContasPagarController::Consultar() {
    carimbar();
    return m_model->Consultar();
}
