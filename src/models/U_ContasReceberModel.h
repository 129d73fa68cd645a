#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QString>

// An amount to receive as one call needs it. Dates of zero mean "no date" (sent as NULL);
// amounts are fixed point.
class TContasReceberModel {
public:
    int Codigo = 0;
    QString Descricao;
    TDateTime Vencimento;
    QString TipoPagamento;
    TDateTime DataTransacao; // moment of the save
    Currency ValorRecebido;
    Currency Valorareceber;
    QString Banco;
    TDateTime Emissao;
    QString Fatura;
    QString NF;
    int CodCli = 0;
    QString Numcheque;
    TDateTime DataRecebimento;
    int CodEmpresa = 0;
    QString CnpjEmp;

    // Each returns false on any error, without a message.
    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar(); // rows into DM->CdsContasReceber
};
