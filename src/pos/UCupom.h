#pragma once

#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>

// The sale receipt ("CUPOM SEM VALOR FISCAL") and the print sequence shared by every document of
// the receipt printer (receipt, withdrawal voucher, register summary).

// The receipt as tagged 48-column lines, from the company record (DM->CdsEmpresa), the items
// (DM->CdsItemPedido), the operator (DM->CdsUsuario) and the till's sale state (Venda).
// totalVendaTexto is the sale screen's "Total Venda" text, printed as it stands.
QStringList CupomLinhas(const QString& totalVendaTexto, TDateTime momento = TDateTime::now());

// Builds and prints the receipt. Throws on any error (no printer, no company record ...); the
// printer is deactivated in every case.
void ImprimirCupom(const QString& totalVendaTexto);

// The opening of every printed document from the session company: two empty lines, "</zera>",
// the three centred company lines and a rule.
QStringList CabecalhoDocumento();

// Prints one document on the receipt printer of this installation ([Impressora]): line buffer
// of 2000, no lines between documents, full cut, waits bounded by TempoLimite seconds. Throws
// PrinterError; the printer is deactivated in every case.
void ImprimirDocumento(const QStringList& linhas);
