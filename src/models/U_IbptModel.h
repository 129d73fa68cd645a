#pragma once

#include "fiscal/Ibpt.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The company's IBPT table on the server: what is in use, and its replacement by a new file.
class TIbptModel {
public:
    struct Situacao {
        bool existe = false; // false: no table imported
        QString uf, versao, chave, fonte;
        QDate inicio, fim;
        int linhas = 0;
        QDateTime importadaEm;
        bool ufDaEmpresa = true; // the table's state is still the company's
    };

    int CodEmpresa = 0;
    QString CodCnpj;

    // SP_ConsultaIbpt (manager). Throws DbError.
    Situacao Consultar();
    // SP_ImportarIbpt (manager): the table replaces the company's in one transaction; returns
    // what is in use afterwards. Throws DbError with the server's reason when refused.
    Situacao Importar(const ibpt::Tabela& tabela);
};
