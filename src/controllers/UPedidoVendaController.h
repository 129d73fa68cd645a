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

    bool Inserir();
    bool InserirItem();
    bool Alterar();
    bool Excluir();
    bool ExcluirItem();
    bool BaixaEstoque();
    bool ConsultaPedidos();
    bool ConsultaItem();
    bool ConsultaProdutoVenda(); // errors are not caught
    void LimparItens();          // errors are not caught
    bool RelVendas();
    bool RelCancelados();
    // True when DM->CdsItemPedido holds no row.
    bool VerificaItens() const;

private:
    std::unique_ptr<TPedidoVendaModel> m_model;
};
