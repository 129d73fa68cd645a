#pragma once

#include "platform/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <stdexcept>

// The approximate taxes of Lei 12.741/2012 (federal, state, municipal) from the IBPT table, and
// the table's file as the IBPT publishes it per state: ';'-separated, Latin-1 (or UTF-8), a
// header line "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;
// vigenciainicio;vigenciafim;chave;versao;fonte", rates with a decimal point, dates dd/mm/yyyy.
namespace ibpt {

// An item's rates in percent. daTabela false: its NCM is not in the table, and the product's own
// federal percentage stands alone.
struct Aliquotas {
    bool daTabela = false;
    Currency federal;   // national or imported, by the goods' origin
    Currency estadual;
    Currency municipal;
};

// Amounts in cents (four-decimal fixed point rounded to two).
struct Tributos {
    Currency federal, estadual, municipal;
    Currency total() const { return federal + estadual + municipal; }
    Tributos& operator+=(const Tributos& o);
};

// Origins 1, 2, 6 and 7 are foreign goods (the table's imported federal rate); 0, 3, 4, 5 and 8
// national.
bool importado(int origem);

// An item of `valor` (what it charged): each part rounded to the cent, half away from zero. With
// no table rates, the federal part is `impFederalProduto` percent and the others are zero.
Tributos doItem(Currency valor, const Aliquotas& a, Currency impFederalProduto);

// The note's and the DANFE's line: "Tributos Totais Incidentes (Lei Federal 12.741/2012):
// Federal R$ x Estadual R$ y Municipal R$ z Fonte: IBPT" (the source only when some item's rates
// came from the table).
QString textoLei(const Tributos& soma, bool fonteIbpt);
// True for a text that textoLei made (or the shorter one of older notes).
bool ehTextoLei(const QString& texto);

// One row of the table. Tipo: 0 NCM, 1 NBS, 2 LC 116.
struct Linha {
    int numero = 0;     // line in the file (the header is line 1)
    QString codigo;
    QString ex;
    int tipo = 0;
    Currency nacional, importado, estadual, municipal;
};

struct Tabela {
    QString uf;         // from the file's name (TabelaIBPTaxSP...csv); empty when it says none
    QString versao, chave, fonte;
    QDate inicio, fim;
    QVector<Linha> linhas;
};

// A file that is not a table, or rows that cannot be read: the reason names each bad line
// ("Linha 7: ..."), up to ten of them.
struct ErroTabela : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the whole file; throws ErroTabela. `nomeArquivo` gives the state when it names one.
Tabela lerTabela(const QByteArray& conteudo, const QString& nomeArquivo = {});
Tabela lerArquivo(const QString& caminho);

// The rows as the server's import takes them: [[line, code, ex, type, national, imported, state,
// municipal], ...], rates as decimal text.
QByteArray linhasJson(const Tabela& t);

} // namespace ibpt
