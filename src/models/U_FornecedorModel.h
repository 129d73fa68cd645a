#pragma once

#include "platform/TDateTime.h"

#include <QString>

// A supplier as one call needs it. Zero-filled.
class TFornecedorModel {
public:
    int Codigo = 0;
    QString Nome; // legal name, sent as Razao
    QString Endereco;
    QString Bairro;
    QString Cep;
    int Numero = 0;
    QString Cidade;
    QString Estado;
    QString Complemento;
    QString Email;
    QString Cnpj;
    QString InscEst; // sent as InscricaoEstadual
    QString Telefone;
    QString Pais;
    QString RegimeTributario;
    TDateTime DataCadastro;
    int CodEmpresa = 0;
    QString CodCnpj;
    QString NomeFantazia;

    // Inserir shows the server's text when it fails; Alterar lets the error through to the
    // caller; Consultar loads DM->CdsFornecedores (false on any error).
    bool Inserir();
    bool Alterar();
    bool Consultar();
};
