#pragma once

#include "fiscal/NotaFiscal.h"

#include <QString>

#include <optional>

class ResultSet;

// The company's technical responsible for the NFC-e program (infRespTec) on the server. The CSRT
// is written, never read back: a note gets its hash over the note's key.
class TRespTecModel {
public:
    int CodEmpresa = 0;
    QString CodCnpj;

    struct Dados {
        QString cnpj, contato, email, fone;
        std::optional<int> csrtId; // none: keep the stored CSRT; 0: remove it
        QString csrt;              // empty with an id: keep the stored one
    };

    // Cnpj, Contato, Email, Fone, CsrtId, CsrtDefinido; no row when none is named (manager).
    void Consulta(ResultSet& rs);
    void Gravar(const Dados& d);
    // The group of note `nota` whose key is `chave`; cnpj empty when the company names none.
    nfce::ResponsavelTecnico ParaNota(int nota, const QString& chave);
};
