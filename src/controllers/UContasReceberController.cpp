#include "controllers/UContasReceberController.h"

#include "controllers/InformarGravacao.h"
#include "data/DataModule.h"

void TContasReceberController::carimbar() {
    m_model->CodEmpresa = DM->codEmpresa();
    m_model->CnpjEmp = DM->cnpj();
}

bool TContasReceberController::Inserir() {
    carimbar();
    const bool gravou = m_model->Inserir();
    if (gravou)
        m_model->Consultar();
    return informarGravacao(gravou);
}

bool TContasReceberController::Alterar() {
    carimbar();
    const bool gravou = m_model->Alterar();
    if (gravou)
        m_model->Consultar();
    return informarGravacao(gravou);
}

bool TContasReceberController::Excluir() {
    carimbar();
    return m_model->Excluir();
}

bool TContasReceberController::Consultar() {
    carimbar();
    return m_model->Consultar();
}
