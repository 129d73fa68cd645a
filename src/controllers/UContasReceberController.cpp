#include "controllers/UContasReceberController.h"

#include "data/DataModule.h"
#include "platform/Dialogs.h"

void TContasReceberController::carimbar() {
    m_model->CodEmpresa = DM->codEmpresa();
    m_model->CnpjEmp = DM->cnpj();
}

bool TContasReceberController::informar(bool gravou) {
    if (gravou)
        dialogs().message(nullptr, QStringLiteral("Dados gravados com sucesso."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    else
        dialogs().message(nullptr, QStringLiteral("Erro ao gravados os dados."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Error);
    return gravou;
}

bool TContasReceberController::Inserir() {
    carimbar();
    const bool gravou = m_model->Inserir();
    if (gravou)
        m_model->Consultar();
    return informar(gravou);
}

bool TContasReceberController::Alterar() {
    carimbar();
    const bool gravou = m_model->Alterar();
    if (gravou)
        m_model->Consultar();
    return informar(gravou);
}

bool TContasReceberController::Excluir() {
    carimbar();
    return m_model->Excluir();
}

bool TContasReceberController::Consultar() {
    carimbar();
    return m_model->Consultar();
}
