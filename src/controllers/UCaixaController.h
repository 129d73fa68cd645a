#pragma once

#include "models/U_CaixaModel.h"

#include <memory>

class TCaixaController {
public:
    TCaixaController() : m_model(std::make_unique<TCaixaModel>()) {}
    TCaixaModel& CaixaModel() { return *m_model; }
    int Caixa = 0; // read and written by no operation

    bool Inserir();
    bool Alterar();
    // Asks "Deseja excluir o registro?"; true whenever the answer was Yes.
    bool Excluir();
    bool Consultar();
    bool ConsultarCaixa();
    bool AbrirCaixa();
    // Closes the movement. When that fails (a lost answer, or a retry of a closing an earlier
    // try stored) the register's latest movement is read back: closed with these very amounts,
    // the closing is stored and this is true.
    bool FecharCaixa();
    bool EstatusCaixa(); // true when the call worked and some register is open
    bool RelFechamento();
    bool ResumoFinanceiro();
    bool ConsultaValorInicial();
    // A fresh model holding exactly these values (tenant keys empty).
    void CarregaDados(int& CaixaId, const QString& NomeCaixa, const QString& Localizacao,
                      double ValorInicial, double ValorFinal, int CodFunc, double Dinheiro,
                      double Debito, double Credito, double Cheque, double Outros);

private:
    std::unique_ptr<TCaixaModel> m_model;
};
