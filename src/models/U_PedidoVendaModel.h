#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QString>

class ResultSet;

// A sale order and its items as one call needs them. Zero-filled; a field the caller did not
// set goes out as 0 or empty.
class TPedidoVendaModel {
public:
    int Codigo = 0;
    TDateTime Data;
    int Vendedor = 0;
    int Cliente = 0;
    double TotalDesconto = 0;
    double TotalPedido = 0;
    int CodPedido = 0;
    int Produto = 0;
    double Quantidade = 0; // base units; kilograms (three decimals) for what is sold by weight
    Currency ValorUnitario;
    Currency Desconto;
    Currency Total;
    int CodItem = 0;
    Currency Debito;
    Currency Credito;
    Currency Dinheiro;
    Currency Cheque;
    Currency Outros;
    Currency Pix;
    Currency Troco;
    int Caixa = 0;
    TDateTime Dataini;
    TDateTime Datafim;
    int CodEmpresa = 0;
    QString CodCnpj;
    QString CodBarras;
    int CodPro = 0;
    Currency PrecoVenda;
    QString CaminhoImg;
    QString Descripro;
    int Saldo = 0;
    int Minimo = 0;
    QString MotivoCancelamento;
    int Fator = 0;
    double QuantTela = 0;
    // Read by ConsultaProdutoVenda from a scale label: the kilograms and the amount it charges
    // (QuantidadeEtiqueta 0: the barcode was not a label).
    double QuantidadeEtiqueta = 0;
    QString Unidade; // of the packaging found (of the product for a label)
    Currency TotalEtiqueta;
    // Read back by ConsultaPedido: 'ABERTO', 'FINALIZADO', 'CANCELADO' (empty: no such order)
    // and whether its stock was written off.
    QString Estatus;
    bool EstoqueBaixado = false;
    // The server's reason when Inserir or Alterar was refused (empty otherwise).
    QString Motivo;
    // The ring-up's key (InserirItem): the same key sent again is stored once. Empty: none.
    QString Chave;

    bool Inserir();
    bool InserirItem();
    bool Alterar(); // inside a transaction: committed, or rolled back and false
    bool Excluir();
    bool ExcluirItem();
    bool BaixaEstoque();
    bool ConsultaPedidos();
    bool ConsultarItem();
    bool ConsultaProdutoVenda(); // errors are not caught
    void LimparItens();          // errors are not caught
    bool RelVendas();
    bool RelCancelados();
    // The order CodPedido as the server holds it: Estatus, EstoqueBaixado, the totals and the
    // stored payment split (Debito .. Troco).
    bool ConsultaPedido();

    // The last finalised sale of register Caixa as stored, one row per item with the sale's
    // columns (Pedido, DataFinalizacao, Operador, NomeCaixa, TotalPedido, Dinheiro .. Troco) on
    // each, into `venda`; no row when there is none. Reads only.
    bool UltimaVendaCaixa(ResultSet& venda);
};
