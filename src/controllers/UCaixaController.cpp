#include "controllers/UCaixaController.h"

#include "controllers/Tenant.h"
#include "platform/Dialogs.h"

bool TCaixaController::Inserir() { stampTenant(*m_model); return m_model->Inserir(); }
bool TCaixaController::Alterar() { stampTenant(*m_model); return m_model->Alterar(); }
bool TCaixaController::Consultar() { stampTenant(*m_model); return m_model->Consultar(); }
bool TCaixaController::ConsultarCaixa() { stampTenant(*m_model); return m_model->ConsultarCaixa(); }
bool TCaixaController::AbrirCaixa() { stampTenant(*m_model); return m_model->AbrirCaixa(); }
bool TCaixaController::RelFechamento() { stampTenant(*m_model); return m_model->RelFechamento(); }
bool TCaixaController::ResumoFinanceiro() { stampTenant(*m_model); return m_model->ResumoFinanceiro(); }
bool TCaixaController::ConsultaValorInicial() { stampTenant(*m_model); return m_model->ConsultaValorInicial(); }

bool TCaixaController::FecharCaixa()
{
    stampTenant(*m_model);
    if (m_model->FecharCaixa())
        return true;
    bool fechado = false;
    return m_model->ConsultaMovimento(&fechado) && fechado;
}

bool TCaixaController::EstatusCaixa()
{
    stampTenant(*m_model);
    return m_model->EstatusCaixa() && DM->CdsEstatusCaixa.rowCount() > 0;
}

bool TCaixaController::Excluir()
{
    if (!dialogs().yesNo(nullptr, QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Caixa")))
        return false;
    m_model->CaixaId = DM->CdsCaixa.field(QStringLiteral("CaixaID")).asInteger();
    stampTenant(*m_model);
    if (m_model->Excluir())
        dialogs().message(nullptr, QStringLiteral("Registro apagado com sucesso."),
                          QStringLiteral("Pedido de Venda"), Dialogs::Icon::Information);
    return true;
}

void TCaixaController::CarregaDados(int& CaixaId, const QString& NomeCaixa, const QString& Localizacao,
                                    double ValorInicial, double ValorFinal, int CodFunc, double Dinheiro,
                                    double Debito, double Credito, double Cheque, double Outros)
{
    m_model = std::make_unique<TCaixaModel>();
    m_model->CaixaId = CaixaId;
    m_model->NomeCaixa = NomeCaixa;
    m_model->Localizacao = Localizacao;
    m_model->ValorInicial = ValorInicial;
    m_model->ValorFinal = ValorFinal;
    m_model->CodFunc = CodFunc;
    m_model->Dinheiro = Dinheiro;
    m_model->Debito = Debito;
    m_model->Credito = Credito;
    m_model->Cheque = Cheque;
    m_model->Outros = Outros;
}
