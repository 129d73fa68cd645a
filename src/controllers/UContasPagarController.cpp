#include "controllers/UContasPagarController.h"

#include "data/DataModule.h"
#include "platform/Dialogs.h"

void TContasPagarController::carimbar() {
    m_model->CodEmpresa = DM->codEmpresa();
    m_model->CnpjEmp = DM->cnpj();
}

bool TContasPagarController::informar(bool gravou) {
    if (gravou)
        dialogs().message(nullptr, QStringLiteral("Dados gravados com sucesso."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    else
        dialogs().message(nullptr, QStringLiteral("Erro ao gravados os dados."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Error);
    return gravou;
}

bool TContasPagarController::Inserir() {
    carimbar();
    return informar(m_model->Inserir());
}

bool TContasPagarController::Alterar() {
    carimbar();
    const bool gravou = m_model->Alterar();
    if (gravou)
        m_model->Consultar();
    return informar(gravou);
}

bool TContasPagarController::Excluir() {
    carimbar();
    return m_model->Excluir();
}

bool TContasPagarController::Consultar() {
    carimbar();
    return m_model->Consultar();
}
