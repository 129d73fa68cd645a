#pragma once

#include "models/U_PedidoVendaModel.h"

#include <memory>

// The till's only route to the server for sales: each operation stamps the tenant keys and
// makes one call through the model.
class TPedidoVendaController {
public:
    TPedidoVendaController() : m_model(std::make_unique<TPedidoVendaModel>()) {}
    TPedidoVendaModel& PedidoVendaModel() { return *m_model; }

    // Set by a successful barcode lookup for the sale screen.
    int Quantidade = 0;
    double Desconto = 0;
    // Set by Alterar when the payment's answer was lost and the server, read back, holds the
    // order paid: the model then carries the stored split and totals, not the ones sent.
    bool PagamentoConferido = false;

    bool Inserir();
    bool InserirItem();
    // Stores the payment. When that fails (a lost answer, or a retry of a payment an earlier
    // try stored) the order is read back: held finalised, the payment is stored and this is true.
    bool Alterar();
    bool Excluir();
    bool ExcluirItem();
    // Writes the stock off; the server does it once, so after a failure it is sent once more.
    bool BaixaEstoque();
    // The order CodPedido as the server holds it (status, stored split).
    bool ConsultaPedido();
    bool ConsultaPedidos();
    bool ConsultaItem();
    bool ConsultaProdutoVenda(); // errors are not caught
    void LimparItens();          // errors are not caught
    bool RelVendas();
    bool RelCancelados();
    // True when DM->CdsItemPedido holds no row.
    bool VerificaItens() const;

    // The register's last finalised sale as stored (model's Caixa), into `venda`.
    bool UltimaVendaCaixa(ResultSet& venda);

private:
    std::unique_ptr<TPedidoVendaModel> m_model;
};
