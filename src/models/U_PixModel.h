#pragma once

#include <QString>

// The company's Pix data: the key as the code carries it, its kind ("CPF", "CNPJ", "EMAIL",
// "TELEFONE", "ALEATORIA"), and the receiver's name and city.
class TPixModel {
public:
    QString TipoChave;
    QString Chave;
    QString Nome;
    QString Cidade;
    int CodEmpresa = 0;
    QString CodCnpj;

    // Reads the data into the fields (all empty when the company has no key); false when the
    // server could not be asked (no message; the fields are left as they were).
    bool Consultar();
    // Stores the fields (an empty key removes the data). Manager only; throws DbError with the
    // server's reason when refused.
    void Alterar();
};
