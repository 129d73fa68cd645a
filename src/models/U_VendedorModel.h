#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QString>

// A salesperson (employee) as one call needs it. Zero-filled.
class TVendedorModel {
public:
    int Codigo = 0;
    QString Nome;
    QString Login;
    int Codlogin = 0;
    QString Cargo;
    QString Fone;
    TDateTime Cadastro;
    TDateTime Nascimento;
    QString CPF;
    QString RG;
    QString Sexo;
    QString Celular;
    QString Email;
    QString Endereco;
    int Numero = 0;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString Estado;
    QString Cep;
    QString Pais;
    TDateTime DataAdmissao;
    Currency Salario;
    QString Departamento;
    QString TipoContrato;
    QString JornadaTrabalho;
    QString NumeroCTPS;
    QString SerieCTPS;
    QString Status;
    TDateTime DataDemissao;
    int CodEmpresa = 0;
    QString CodCnpj;

    // Every salesperson of the company into DM->CdsVendedor; false on any error (the list then
    // keeps its previous rows).
    bool Consulta();
    // The operator picker's list (code, names, login, register; no personal data) into
    // DM->CdsVendedor, for any user; false on any error (the list keeps its previous rows).
    bool ConsultaOperadores();
    // Writes: each shows its own error ("Erro ao executar a stored procedure: ..." or "Erro ao
    // conectar ao banco de dados: ...") and returns false. Zero dates go as NULL.
    bool Inserir();
    bool Alterar();
    bool Excluir();
};
