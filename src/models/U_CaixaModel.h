#pragma once

#include "platform/TDateTime.h"

#include <QString>

// A register and one of its movements as one call needs them. Register amounts are doubles.
class TCaixaModel {
public:
    int CaixaId = 0;
    int CodFunc = 0;
    QString NomeCaixa;
    QString Localizacao;
    double ValorInicial = 0;
    double ValorFinal = 0;
    double Dinheiro = 0;
    double Debito = 0;
    double Credito = 0;
    double Cheque = 0;
    double Outros = 0;
    double Pix = 0;
    int Caixa = 0;
    double Saida = 0;
    TDateTime Dtaini;
    TDateTime Dtafim;
    double Troco = 0;
    double Sangria = 0;
    int CodEmpresa = 0;
    QString CodCnpj;
    bool Fechamento = false;
    QString Erro; // why the last Inserir, Alterar or Excluir failed: the server's reason in Portuguese

    // Every operation swallows errors and returns false (the registry writes keep the text in Erro).
    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar();
    bool ConsultarCaixa();
    bool AbrirCaixa();
    bool FecharCaixa();
    bool EstatusCaixa();
    bool RelFechamento();       // true only when rows came back
    bool ResumoFinanceiro();
    bool ConsultaValorInicial();
    // Reads back the register CaixaId's latest movement and sets *closedWithThese when it is
    // closed holding exactly the counted amounts of this model (what FecharCaixa sends).
    bool ConsultaMovimento(bool* closedWithThese);
};
