#pragma once

// Shared fixtures of the stock tests: packagings, the stock the server reports, the ledger.
#include "controllers/UProdutoController.h"
#include "data/Call.h"
#include "data/DataModule.h"
#include "support/TestDatabase.h"

#include <QList>
#include <QString>

namespace estoque {

// One more packaging (barcode) of a product.
inline void criarEmbalagem(int produto, const QString& embalagem, int fator,
                           const QString& barras) {
    Call(DM->Conn, QStringLiteral("Call SP_InserirProdutoEmbalagem (:Codigo,:Embalagem,:Fator,"
                                  ":CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) "))
        .setInt(QStringLiteral("Codigo"), produto)
        .setString(QStringLiteral("Embalagem"), embalagem)
        .setInt(QStringLiteral("Fator"), fator)
        .setString(QStringLiteral("CodigoBarras"), barras)
        .setInt(QStringLiteral("CodEmpresa"), DM->codEmpresa())
        .setString(QStringLiteral("CnpjEmp"), DM->cnpj())
        .setCurrency(QStringLiteral("Desconto"), Currency())
        .exec();
}

// A column of the product's row in the stock list as SP_EstoqueAtual reports it now
// (-1 when the product is not listed).
inline int naLista(int produto, const QString& coluna = QStringLiteral("EstoqueAtual")) {
    ResultSet lista;
    lista.load(Call(DM->Conn, QStringLiteral("Call SP_EstoqueAtual (:CodEmpresa,:CodCnpj)"))
                   .setInt(QStringLiteral("CodEmpresa"), DM->codEmpresa())
                   .setString(QStringLiteral("CodCnpj"), DM->cnpj())
                   .open());
    return lista.locate(QStringLiteral("Codigo"), produto) ? lista.field(coluna).asInteger() : -1;
}

struct Lancamento {
    QString tipo;
    double quantidade = 0; // kilograms with grams for what is sold by weight
    int nf = 0;
    QString motivo;
    QString usuario;
    QString barras;
    bool operator==(const Lancamento&) const = default;
};

// The ledger entries of a product, oldest first.
inline QList<Lancamento> lancamentos(int produto) {
    Call q(TestDatabase::instance().adminConnection(),
           QStringLiteral(
               "SELECT Tipo, CAST(Quantidade AS DOUBLE), NF, Motivo, Usuario, CodBarras FROM estoque_movimento "
               "WHERE Produto = :p ORDER BY MovID"));
    q.setInt(QStringLiteral("p"), produto);
    QList<Lancamento> out;
    for (const auto& r : q.open().rows)
        out.append({r[0].toString(), r[1].toDouble(), int(r[2].toLongLong()),
                    r[3].toString(), r[4].toString(), r[5].toString()});
    return out;
}

// Stock put in place through the movement call itself.
inline bool entrada(const QString& barras, int quantidade) {
    TProdutoController c;
    TProdutoModel& m = c.ProdutoModel();
    m.CodigoBarras = barras;
    m.Quantidade = quantidade;
    m.NF = 1;
    m.TipoMovimento = QStringLiteral("E");
    m.Usuario = QStringLiteral("TESTE");
    return c.Kardex();
}

} // namespace estoque

inline char* toString(const estoque::Lancamento& l) {
    return qstrdup(QStringLiteral("%1 %2 NF %3 \"%4\" %5 %6")
                       .arg(l.tipo)
                       .arg(l.quantidade)
                       .arg(l.nf)
                       .arg(l.motivo, l.usuario, l.barras)
                       .toUtf8()
                       .constData());
}
