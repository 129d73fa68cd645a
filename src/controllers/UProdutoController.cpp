#include "controllers/UProdutoController.h"

#include "controllers/Tenant.h"
#include "platform/Dialogs.h"

bool TProdutoController::ConsultarEmbPdv() {
    stampTenant(*m_model);
    return m_model->ConsultarEmbPdv();
}

bool TProdutoController::Inserir() { stampTenant(*m_model); return m_model->Inserir(); }
bool TProdutoController::Consulta() { stampTenant(*m_model); return m_model->Consultar(); }
bool TProdutoController::ConsultarEmbalagem() { stampTenant(*m_model); return m_model->ConsultarEmbalagem(); }
bool TProdutoController::InserirEmbalagem() { stampTenant(*m_model); return m_model->InserirEmbalagem(); }
bool TProdutoController::AlterarEmbalagem() { stampTenant(*m_model); return m_model->AlterarEmbalagem(); }
bool TProdutoController::DeletarEmbalagem() { stampTenant(*m_model); return m_model->DeletarEmbalagem(); }

bool TProdutoController::Alterar()
{
    stampTenant(*m_model);
    if (m_model->Alterar())
        return true;
    dialogs().message(nullptr, QStringLiteral("Erro."), QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    return false;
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

// ---- Reports ----

bool TProdutoController::RelCurvaABC() {
    stampTenant(*m_model);
    return m_model->RelCurvaABC();
}

void TProdutoController::AlterarCodigoBalanca()
{
    stampTenant(*m_model);
    m_model->AlterarCodigoBalanca();
}

bool TProdutoController::ConsultarEtiquetas()
{
    stampTenant(*m_model);
    return m_model->ConsultarEtiquetas();
}

void TProdutoController::AlterarEtiqueta(const QString& prefixo, int digitos, const QString& valor)
{
    stampTenant(*m_model);
    m_model->AlterarEtiqueta(prefixo, digitos, valor);
}
