#pragma once

#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>

// The sale receipt ("CUPOM SEM VALOR FISCAL") and the print sequence shared by every document of
// the receipt printer (receipt, withdrawal voucher, register summary).

class ResultSet;

// One sale as its receipt prints it, besides the company block (DM->CdsEmpresa).
struct CupomVenda {
    int codPedido = 0;
    TDateTime momento;
    const ResultSet* itens = nullptr; // Codigo, Produto, QuantTela, Unidade, ValorUnitario, Total
    QString totalVendaTexto;          // printed as it stands after "Valor Total:R$"
    double dinheiro = 0, debito = 0, credito = 0, cheque = 0, outros = 0, pix = 0, troco = 0;
    QString operador;
    QString nomeCaixa;
    bool segundaVia = false; // "SEGUNDA VIA", centred and bold, under the header
    QByteArray qrPix;        // the Pix part's code, printed as a QR code after "Caixa:"
};

// The code a receipt carries for its Pix part: with [Impressora] QrPix on, a Pix amount and the
// shop's key (as last read by the till); empty otherwise.
QByteArray QrPixDoCupom(double pix, int codPedido);

// The sale in progress at the till: the items of DM->CdsItemPedido, the operator of
// DM->CdsUsuario and the till's sale state (Venda). totalVendaTexto is the sale screen's
// "Total Venda" text.
CupomVenda CupomDaVenda(const QString& totalVendaTexto, TDateTime momento = TDateTime::now());

// The receipt as tagged 48-column lines.
QStringList CupomLinhas(const CupomVenda& venda);
QStringList CupomLinhas(const QString& totalVendaTexto, TDateTime momento = TDateTime::now());

// Builds and prints the receipt of the sale in progress; with abrirGaveta the cash drawer opens
// as it starts printing. Throws on any error (no printer, no company record ...); the printer is
// deactivated in every case.
void ImprimirCupom(const QString& totalVendaTexto, bool abrirGaveta = false);

// The opening of every printed document from the session company: two empty lines, "</zera>",
// the three centred company lines and a rule.
QStringList CabecalhoDocumento();

// Prints one document on the receipt printer of this installation ([Impressora]): line buffer
// of 2000, no lines between documents, full cut, waits bounded by TempoLimite seconds; with
// abrirGaveta the drawer pulse goes first, in the same activation. Throws PrinterError; the
// printer is deactivated in every case.
void ImprimirDocumento(const QStringList& linhas, bool abrirGaveta = false);
