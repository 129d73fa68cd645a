#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QString>

// A bill to pay as one call needs it. Dates of zero mean "no date" (sent as NULL); amounts are
// fixed point.
class TContasPagarModel {
public:
    QString Descricao;
    TDateTime Vencimento;
    Currency ValorPago;
    Currency ValoraPagar;
    int CodEmpresa = 0;
    QString CnpjEmp;
    int CodiFor = 0; // supplier; 0 none
    QString Banco;
    int CodFunc = 0; // employee (salesperson's login); 0 none
    TDateTime Emissao;
    QString Parcela;
    QString Fatura;
    TDateTime DataPagamento;
    QString Numcheque;
    int Prazo = 0;
    int Codigo = 0;

    // Each returns false on any error, without a message.
    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar(); // rows into DM->CdsContasPagar
};
