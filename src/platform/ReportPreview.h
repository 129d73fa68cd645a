#pragma once

#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;
class QToolButton;
class ReportDocument;

// The preview of a report: Qt's print preview (zoom, pages, page set-up, printing through the
// system's printers) with the exports on the toolbar. File names are asked through Dialogs.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    enum class Format { Pdf, Xlsx, Csv };

    // The document must outlive the window.
    explicit ReportPreview(ReportDocument& document, QWidget* parent = nullptr);

    QPrintPreviewWidget* Preview = nullptr;
    QToolButton* BtnImprimir = nullptr;
    QToolButton* BtnPDF = nullptr;
    QToolButton* BtnExcel = nullptr;
    QToolButton* BtnCSV = nullptr;
    QLabel* LblPagina = nullptr;

    int pageCount() const;
    QPrinter& printer() { return m_printer; }

    // Asks for a file name and writes the export; says so when it could not. True when written.
    bool exportar(Format format);
    // The system's print dialog, then the pages chosen in it.
    void imprimir();
    // Qt's page set-up for the printer; the preview is laid out again afterwards.
    void configurarPagina();

private:
    void atualizarPagina();

    ReportDocument& m_document;
    QPrinter m_printer{QPrinter::HighResolution};
};

// Shows the preview of `document` modally over `parent`.
void mostrarRelatorio(QWidget* parent, ReportDocument& document);
