#pragma once

#include "platform/Currency.h"

#include <QString>

class ResultSet;

// IBS/CBS on the server for the session's company: the rates by year (the manager's window and
// the December warning) and a product's CST and cClassTrib (the product window). A refusal comes
// back as the server's reason; an empty text is success.
class TIbsCbsController {
public:
    // SP_ConsultaAliquotasIbsCbs: Ano, PCBS, PIBSUF, PIBSMun, Origem, Exigido, ExigidoProximo,
    // Hoje (a last row with Ano NULL carries the flags when no year has rates).
    bool Aliquotas(ResultSet& rs);
    QString GravarAliquotas(int ano, Currency cbs, Currency ibsUf, Currency ibsMun);
    // The manager's warning from 1 December (empty: none).
    QString Aviso();

    QString ConferirProduto(const QString& cst, const QString& classTrib);
    QString GravarProduto(int produto, const QString& cst, const QString& classTrib);
    // False when the product is not found.
    bool ConsultaProduto(int produto, QString* cst, QString* classTrib);
};
