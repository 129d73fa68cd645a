#pragma once

#include "platform/ReportTable.h"
#include "platform/ReportTemplate.h"

#include <QString>

class ResultSet;

// The report "NFC-e emitidas" (its template and its rows, for the window, the preview and the
// month's summary) and the accountant's month: the authorised notes (nfeProc), events
// (procEventoNFe) and voidings (ProcInutNFe) in one .zip named by CNPJ and month, with the
// month's summary (count and total by status) beside it as CSV and, where a GUI can paint, PDF.
namespace exportacaonfce {

// "11222333000181-2026-12.zip" (the CNPJ's digits).
QString nomeArquivo(const QString& cnpj, int ano, int mes);

// Grouped by status, each group with its count and total; `filtro` printed under the title.
ReportTemplate modeloEmitidas(const QString& dtaini, const QString& dtafim, const QString& filtro);

// The rows of SP_RelNFCeEmitidas as the report reads them (money as numbers, dates as dates).
MemoryReportTable tabelaEmitidas(const ResultSet& linhas);

struct Resultado {
    int notas = 0, eventos = 0, inutilizacoes = 0;
    QString zip, csv, pdf; // the files written (pdf empty when no GUI)
};

// Writes the archive from the rows of SP_ExportarNFCe (Tipo, Nome, Xml) and the summary from
// those of SP_RelNFCeEmitidas, beside it ("…-resumo.csv", "…-resumo.pdf"). Throws
// std::runtime_error with a Portuguese reason.
Resultado gravar(const ResultSet& arquivos, const ResultSet& emitidas, const QString& caminhoZip,
                 int ano, int mes);

} // namespace exportacaonfce
