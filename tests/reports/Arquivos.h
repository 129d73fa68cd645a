#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads exported report files back as their usual programs would.

// The text of a PDF as pdftotext lays it out, one string per line with runs of blanks made one.
QStringList textoPdf(const QString& caminho);

// One sheet of an .xlsx workbook.
struct Planilha {
    struct Celula {
        QString valor;       // the shared string, or the number as written
        bool numero = false; // a number (dates are numbers with a date format)
        bool negrito = false;
        QString formato; // the number format ("" for general)
    };
    QList<QList<Celula>> linhas; // in row order, cells by column (blank cells empty)
    bool ok = false;
};
Planilha lerXlsx(const QString& caminho);

// An entry of a zip file (unzip -p).
QByteArray entradaZip(const QString& caminho, const QString& entrada);
