#pragma once

#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

class TPedidoVendaModel;

// A headless till: rings up sales through the sale controllers the way the sale screen does
// (start, barcode lookup, item insert and read-back, payment, stock write-off, clearing), on the
// program-wide data module DM of its process. Each sale has 1..maxItens items of random products
// and quantities and a random means of payment. Every sale is kept as the till saw it, to be
// checked against the server.
class CaixaSimulada {
public:
    struct Item {
        QString codBarras;
        int quantidade = 0; // base units
        Currency total;
    };
    struct Venda {
        int pedido = 0;
        double total = 0; // the running total the till showed
        Currency debito, credito, dinheiro, cheque, outros, pix, troco;
        QList<Item> itens;
    };

    CaixaSimulada(int caixa, int operador, QStringList codigos, unsigned semente, int maxItens = 30);

    // After a barcode lookup found the product: the item of `quantidade` packages on sale
    // `pedido`, priced as the till prices it (factor x quantity x unit price, no discount).
    static void preencherItem(TPedidoVendaModel& m, int pedido, int quantidade);

    // One whole sale; false (with the reason in erro()) when a step failed. A stock write-off
    // refused (a cluster's conflict beyond the retries) fails nothing, as at the till: the server
    // writes it off at the next sale start, or concluir() does as the closing would.
    bool vender();
    // Writes off the sales whose write-off was refused (a settled one is left as it is); false
    // when one still fails.
    bool concluir();
    int baixasAdiadas() const { return int(m_semBaixa.size()); }
    const QList<Venda>& vendas() const { return m_vendas; }
    QString erro() const { return m_erro; }

    // One line per sale and per item: "V pedido total debito credito dinheiro cheque outros pix
    // troco" (money as decimal text) and "I pedido codbarras quantidade total".
    QString relatorio() const;

private:
    bool falha(const QString& passo);

    int m_caixa;
    int m_operador;
    QStringList m_codigos;
    int m_maxItens;
    std::mt19937 m_rand;
    QList<Venda> m_vendas;
    QList<int> m_semBaixa; // sales whose write-off was refused at the sale
    QString m_erro;
};
