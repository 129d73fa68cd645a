#pragma once

#include "fiscal/Ibpt.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// One NFC-e (modelo 65) as the builder takes it: what the server holds for a sale, its number
// and the company's fiscal data. Amounts and quantities are fixed point (four decimals).
namespace nfce {

struct Emitente {
    QString cnpj;        // 14 digits
    QString razaoSocial;
    QString logradouro;
    QString numero;
    QString bairro;
    QString codMunicipio; // IBGE, 7 digits
    QString municipio;
    QString uf;
    QString cep;          // 8 digits
    QString ie;
    int crt = 1;          // 1 Simples Nacional, 2 Simples over sub-limit, 3 normal, 4 MEI
};

struct Item {
    QString codigo;       // cProd
    QString gtin;         // the code sold: a valid GTIN, or anything else ("SEM GTIN")
    QString descricao;
    QString unidade;      // of the packaging sold (uCom)
    QString ncm;
    QString cfop;
    QString csosn;        // Simples Nacional
    QString cst;          // regime normal (ICMS)
    QString cest;
    int origem = 0;
    Currency quantidade;    // in base units
    Currency valorUnitario; // of one base unit
    Currency total;       // what the sale charged for the item (any discount taken off)
    Currency impFederal;  // approximate tax burden in percent (Lei 12.741)
    ibpt::Aliquotas ibpt; // the IBPT table's rates for its NCM; impFederal when none
    Currency aliquotaIcms, aliquotaPis, aliquotaCofins; // percent, regime normal
    int pisCst = 0, cofinsCst = 0;
    // IBS/CBS (IbsCbs.h): CST (3 digits), cClassTrib (6), the table's reductions in percent and
    // whether the CST takes the gIBSCBS group.
    QString cstIbsCbs = QStringLiteral("000"), cClassTrib = QStringLiteral("000001");
    Currency pRedIbs, pRedCbs;
    bool grupoIbsCbs = true;
    Currency reducaoBase; // percent of the ICMS base taken off (CST 20)
    // The packaging sold holds `fator` base units (uCom, qCom in packagings, vUnCom its price).
    // The taxable unit (cEANTrib, uTrib, qTrib, vUnTrib) is the product's smallest packaging with
    // a GTIN (`fatorTrib` base units); without a GTIN sold it is the base unit, "SEM GTIN".
    int fator = 1;
    QString unidadeBase;  // empty: `unidade`
    QString gtinTrib;
    QString unidadeTrib;
    int fatorTrib = 1;
};

struct Pagamento {
    QString tPag;         // 01 cash, 02 cheque, 03 credit, 04 debit, 20 static Pix, 99 other
    Currency valor;
};

// The technical responsible for the issuing program (infRespTec). Empty cnpj: none. With a
// CSRT, idCsrt ("01") and hashCsrt (Base64 of SHA-1(CSRT + key), made by the server) for the
// key in `chave`.
struct ResponsavelTecnico {
    QString cnpj, contato, email, fone;
    QString idCsrt, hashCsrt;
    QString chave;
};

struct Nota {
    int serie = 0;
    int numero = 0;
    QString cnf;          // 8 digits, kept with the number
    int tpEmis = 1;       // 1 normal, 9 offline contingency
    int ambiente = 2;     // 1 produção, 2 homologação
    QDateTime emissao;    // the shop's wall clock
    QDateTime dhCont;     // contingency: when it began (tpEmis 9)
    QString xJust;        // contingency: why (15 to 256 characters)
    QString cpf;          // "CPF na nota"; empty: consumer not identified
    Emitente emitente;
    QVector<Item> itens;
    QVector<Pagamento> pagamentos;
    Currency troco;       // as the till recorded it (vTroco is recomputed from the amounts)
    ResponsavelTecnico respTec;
    // IBS/CBS: whether the note carries the group, and the rates (percent) of its issue year.
    bool ibsCbs = false;
    Currency pCbs, pIbsUf, pIbsMun;
};

} // namespace nfce
