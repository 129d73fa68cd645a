#pragma once

#include <QString>

class TEmpresaModel {
public:
    int CodigoEmpresa = 0;
    QString CNPJ;

    // Loads the company row into DM->CdsEmpresa; true when a row came back.
    // Errors are not caught.
    bool Consultar();
};
