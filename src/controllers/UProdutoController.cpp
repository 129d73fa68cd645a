#include "controllers/UProdutoController.h"

#include "controllers/Tenant.h"

bool TProdutoController::ConsultarEmbPdv() {
    stampTenant(*m_model);
    return m_model->ConsultarEmbPdv();
}

// ---- Stock: movements and the count ----

bool TProdutoController::Kardex() {
    stampTenant(*m_model);
    return m_model->Kardex();
}

bool TProdutoController::EstoqueAtual() {
    stampTenant(*m_model);
    return m_model->EstoqueAtual();
}

bool TProdutoController::PesquisaProdutoContagem() {
    stampTenant(*m_model);
    return m_model->PesquisaProdutoContagem();
}

bool TProdutoController::ContagemEstoque() {
    stampTenant(*m_model);
    return m_model->ContagemEstoque();
}

bool TProdutoController::LimparContagem() {
    stampTenant(*m_model);
    return m_model->LimparContagem();
}
