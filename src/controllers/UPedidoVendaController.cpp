#include "controllers/UPedidoVendaController.h"

#include "controllers/Tenant.h"

bool TPedidoVendaController::Inserir() { stampTenant(*m_model); return m_model->Inserir(); }
bool TPedidoVendaController::InserirItem() { stampTenant(*m_model); return m_model->InserirItem(); }
bool TPedidoVendaController::Alterar() { stampTenant(*m_model); return m_model->Alterar(); }
bool TPedidoVendaController::Excluir() { stampTenant(*m_model); return m_model->Excluir(); }
bool TPedidoVendaController::ExcluirItem() { stampTenant(*m_model); return m_model->ExcluirItem(); }
bool TPedidoVendaController::BaixaEstoque() { stampTenant(*m_model); return m_model->BaixaEstoque(); }
bool TPedidoVendaController::ConsultaPedidos() { stampTenant(*m_model); return m_model->ConsultaPedidos(); }
bool TPedidoVendaController::ConsultaItem() { stampTenant(*m_model); return m_model->ConsultarItem(); }
bool TPedidoVendaController::RelVendas() { stampTenant(*m_model); return m_model->RelVendas(); }
bool TPedidoVendaController::RelCancelados() { stampTenant(*m_model); return m_model->RelCancelados(); }

bool TPedidoVendaController::ConsultaProdutoVenda()
{
    stampTenant(*m_model);
    if (!m_model->ConsultaProdutoVenda())
        return false;
    Quantidade = 1;
    Desconto = 0;
    return true;
}

void TPedidoVendaController::LimparItens()
{
    stampTenant(*m_model);
    m_model->LimparItens();
}

bool TPedidoVendaController::VerificaItens() const { return DM->CdsItemPedido.isEmpty(); }
