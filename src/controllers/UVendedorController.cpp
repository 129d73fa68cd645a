#include "controllers/UVendedorController.h"

#include "controllers/Tenant.h"
#include "platform/Dialogs.h"

bool TVendedorController::Consulta() {
    stampTenant(*m_model);
    return m_model->Consulta();
}

bool TVendedorController::ConsultaOperadores() {
    stampTenant(*m_model);
    return m_model->ConsultaOperadores();
}

bool TVendedorController::informar(bool gravou, const QString& falha) {
    const QString caption = QStringLiteral("Pedido de Venda");
    if (gravou) {
        m_model->Consulta();
        dialogs().message(nullptr, QStringLiteral("Dados gravados com sucesso."), caption,
                          Dialogs::Icon::Information);
    } else {
        dialogs().message(nullptr, falha, caption, Dialogs::Icon::Error);
    }
    return gravou;
}

bool TVendedorController::Inserir() {
    stampTenant(*m_model);
    return informar(m_model->Inserir(), QStringLiteral("Erro ao gravados os Dados."));
}

bool TVendedorController::Alterar() {
    stampTenant(*m_model);
    return informar(m_model->Alterar(), QStringLiteral("Erro ao gravados os dados."));
}

bool TVendedorController::Excluir() {
    stampTenant(*m_model);
    return m_model->Excluir();
}
