#include "controllers/UPedidoVendaController.h"

#include "controllers/Tenant.h"

bool TPedidoVendaController::Inserir() { stampTenant(*m_model); return m_model->Inserir(); }
bool TPedidoVendaController::InserirItem() { stampTenant(*m_model); return m_model->InserirItem(); }
bool TPedidoVendaController::Excluir() { stampTenant(*m_model); return m_model->Excluir(); }
bool TPedidoVendaController::ExcluirItem() { stampTenant(*m_model); return m_model->ExcluirItem(); }
bool TPedidoVendaController::ConsultaPedidos() { stampTenant(*m_model); return m_model->ConsultaPedidos(); }
bool TPedidoVendaController::ConsultaItem() { stampTenant(*m_model); return m_model->ConsultarItem(); }
bool TPedidoVendaController::RelVendas() { stampTenant(*m_model); return m_model->RelVendas(); }
bool TPedidoVendaController::RelCancelados() { stampTenant(*m_model); return m_model->RelCancelados(); }

bool TPedidoVendaController::ConsultaPedido() { stampTenant(*m_model); return m_model->ConsultaPedido(); }

bool TPedidoVendaController::Alterar()
{
    PagamentoConferido = false;
    stampTenant(*m_model);
    if (m_model->Alterar())
        return true;
    // Nothing is ever sent twice blindly: what the server holds decides. A finalised order was
    // paid (by this try, whose answer was lost, or an earlier one); an open one was not.
    if (!m_model->ConsultaPedido() || m_model->Estatus != QStringLiteral("FINALIZADO"))
        return false;
    PagamentoConferido = true;
    return true;
}

bool TPedidoVendaController::BaixaEstoque()
{
    stampTenant(*m_model);
    return m_model->BaixaEstoque() || m_model->BaixaEstoque();
}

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

bool TPedidoVendaController::UltimaVendaCaixa(ResultSet& venda)
{
    stampTenant(*m_model);
    return m_model->UltimaVendaCaixa(venda);
}
