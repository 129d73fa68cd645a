/*
 * Shows a report's pages in Qt's print preview inside a dialog, with a toolbar for printing, page
 * set-up, page navigation, zoom and the PDF, Excel and CSV exports. The preview widget draws
 * through one QPrinter owned by the dialog. Each repaint, and each real print, asks the
 * ReportDocument to render onto that printer for its page range. Exports ask Dialogs for a file
 * name and pass the template and the document's rows to reportexport, showing a warning when one
 * fails. Every toolbar action runs through runGuarded.
 */
#include "platform/ReportPreview.h"

#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "platform/ReportDocument.h"
#include "platform/ReportExport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A printer drawn in code: Qt's standard icons have none.
QIcon iconeImpressora() {
    // Drawn on a transparent 32×32 pixmap in three layers: the incoming sheet, the grey body over
    // its lower edge, then the outgoing sheet with two text lines on top of the body.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 9)); // paper in
    p.setBrush(QColor(0x5a, 0x6b, 0x7d));
    // The body starts at y 11 while the incoming sheet ends at y 12, so the sheet appears to go
    // into the printer.
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10)); // paper out
    p.drawLine(QPointF(12, 23), QPointF(20, 23));
    p.drawLine(QPointF(12, 26), QPointF(20, 26));
    return QIcon(pm);
}

// A magnifying glass with "+" or "-".
QIcon iconeLupa(bool ampliar) {
    // The same 32×32 canvas: a white lens centred at (13,13) with radius 9, a thick round-capped
    // handle out to the bottom-right corner, then the sign in blue across the lens centre.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 2.5));
    p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    // The horizontal stroke alone makes "-"; adding the vertical one makes "+".
    if (ampliar)
        p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    return QIcon(pm);
}
} // namespace

ReportPreview::ReportPreview(ReportDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document) {
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(document.reportTemplate().name);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    // Full page with zero margins puts the printer's origin at the paper's corner, so the only
    // margins are the ones the report draws itself from the template's marginMm.
    m_printer.setFullPage(true);
    m_printer.setDocName(document.reportTemplate().name);
    // FuzzyMatch turns a size close to a standard one into that size, so the default 210 × 297 mm
    // is taken as A4.
    m_printer.setPageSize(QPageSize(document.reportTemplate().pageMm, QPageSize::Millimeter, {},
                                    QPageSize::FuzzyMatch));
    m_printer.setPageOrientation(QPageLayout::Portrait);
    m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    Preview = new QPrintPreviewWidget(&m_printer, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // Both the preview and Preview->print() emit paintRequested. Passing the printer's page range
    // lets a print that was limited in the print dialog render only those pages.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { m_document.render(*p, p->fromPage(), p->toPage()); });
    // Each relayout or page change refreshes the "Página X de Y" label.
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, [this] { atualizarPagina(); });

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarraRelatorio"));
    // The exports and printing with their captions; navigation and zoom as icons with tips.
    auto botao = [&](const QString& nome, const QString& texto, const QIcon& icone,
                     const QKeySequence& atalho, bool comTexto, const std::function<void()>& acao) {
        QAction* a = barra->addAction(icone, texto);
        // The tip carries the shortcut in the platform's notation, e.g. "PDF (Ctrl+D)". A button
        // without a shortcut, such as Configurar página, shows only the caption.
        a->setToolTip(atalho.isEmpty()
                          ? texto
                          : texto + QStringLiteral(" (") +
                                atalho.toString(QKeySequence::NativeText) + QStringLiteral(")"));
        if (!atalho.isEmpty())
            a->setShortcut(atalho);
        connect(a, &QAction::triggered, this, [this, acao] { runGuarded(this, acao); });
        // On a QToolBar, an action is shown by a QToolButton, which this cast picks up so it can
        // be named and styled.
        auto* b = qobject_cast<QToolButton*>(barra->widgetForAction(a));
        b->setObjectName(nome);
        b->setAccessibleName(texto);
        b->setToolButtonStyle(comTexto ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        b->setFocusPolicy(Qt::TabFocus); // reachable with Tab, not only the mouse
        return b;
    };
    auto padrao = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    BtnImprimir = botao(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"),
                        QIcon::fromTheme(QStringLiteral("document-print"), iconeImpressora()),
                        QKeySequence::Print, true, [this] { imprimir(); });
    BtnPDF = botao(QStringLiteral("BtnPDF"), QStringLiteral("PDF"), padrao(QStyle::SP_FileIcon),
                   QKeySequence(Qt::CTRL | Qt::Key_D), true, [this] { exportar(Format::Pdf); });
    BtnExcel = botao(QStringLiteral("BtnExcel"), QStringLiteral("Excel"),
                     padrao(QStyle::SP_FileDialogDetailedView), QKeySequence(Qt::CTRL | Qt::Key_E),
                     true, [this] { exportar(Format::Xlsx); });
    BtnCSV = botao(QStringLiteral("BtnCSV"), QStringLiteral("CSV"),
                   padrao(QStyle::SP_FileDialogListView), QKeySequence(Qt::CTRL | Qt::Key_T), true,
                   [this] { exportar(Format::Csv); });
    // Excel stays visible but disabled when reportexport reports that XLSX writing is not
    // available.
    BtnExcel->setEnabled(reportexport::xlsxAvailable());
    barra->addSeparator();
    botao(QStringLiteral("BtnPrimeira"), QStringLiteral("Primeira página"),
          padrao(QStyle::SP_MediaSkipBackward), QKeySequence(Qt::CTRL | Qt::Key_Home), false,
          [this] { Preview->setCurrentPage(1); });
    botao(QStringLiteral("BtnAnterior"), QStringLiteral("Página anterior"),
          padrao(QStyle::SP_MediaSeekBackward), QKeySequence(Qt::Key_PageUp), false,
          [this] { Preview->setCurrentPage(std::max(1, Preview->currentPage() - 1)); });
    LblPagina = new QLabel(this);
    LblPagina->setObjectName(QStringLiteral("LblPagina"));
    LblPagina->setContentsMargins(6, 0, 6, 0);
    barra->addWidget(LblPagina);
    botao(QStringLiteral("BtnProxima"), QStringLiteral("Próxima página"),
          padrao(QStyle::SP_MediaSeekForward), QKeySequence(Qt::Key_PageDown), false,
          [this] { Preview->setCurrentPage(std::min(pageCount(), Preview->currentPage() + 1)); });
    botao(QStringLiteral("BtnUltima"), QStringLiteral("Última página"),
          padrao(QStyle::SP_MediaSkipForward), QKeySequence(Qt::CTRL | Qt::Key_End), false,
          [this] { Preview->setCurrentPage(pageCount()); });
    barra->addSeparator();
    botao(QStringLiteral("BtnMenosZoom"), QStringLiteral("Reduzir"),
          QIcon::fromTheme(QStringLiteral("zoom-out"), iconeLupa(false)), QKeySequence::ZoomOut,
          false, [this] { Preview->zoomOut(); });
    botao(QStringLiteral("BtnMaisZoom"), QStringLiteral("Ampliar"),
          QIcon::fromTheme(QStringLiteral("zoom-in"), iconeLupa(true)), QKeySequence::ZoomIn, false,
          [this] { Preview->zoomIn(); });
    botao(QStringLiteral("BtnLargura"), QStringLiteral("Largura da página"),
          padrao(QStyle::SP_ToolBarHorizontalExtensionButton), QKeySequence(Qt::CTRL | Qt::Key_1),
          false, [this] { Preview->fitToWidth(); });
    botao(QStringLiteral("BtnPaginaInteira"), QStringLiteral("Página inteira"),
          padrao(QStyle::SP_TitleBarNormalButton), QKeySequence(Qt::CTRL | Qt::Key_2), false,
          [this] { Preview->fitInView(); });
    barra->addSeparator();
    botao(QStringLiteral("BtnConfigurar"), QStringLiteral("Configurar página"),
          padrao(QStyle::SP_FileDialogInfoView), {}, true, [this] { configurarPagina(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(barra);
    root->addWidget(Preview, 1);
    resize(980, 900);
    // fitToWidth sets a zoom mode that the widget keeps as the window is resized, until zoomIn,
    // zoomOut or fitInView replaces it.
    Preview->fitToWidth();
    // Focus starts on the pages rather than on the first toolbar button.
    Preview->setFocus();
}

int ReportPreview::pageCount() const {
    return Preview->pageCount();
}

void ReportPreview::atualizarPagina() {
    LblPagina->setText(
        QStringLiteral("Página %1 de %2").arg(Preview->currentPage()).arg(pageCount()));
}

bool ReportPreview::exportar(Format format) {
    struct Tipo {
        const char* extensao;
        QString titulo, filtro;
    };
    // Picks the caption, filter and extension for the format; any format other than Pdf or Xlsx
    // gets the CSV settings.
    const Tipo t = format == Format::Pdf ? Tipo{"pdf", QStringLiteral("Exportar para PDF"),
                                                QStringLiteral("Arquivo PDF (*.pdf)")}
                   : format == Format::Xlsx
                       ? Tipo{"xlsx", QStringLiteral("Exportar para Excel"),
                              QStringLiteral("Pasta de trabalho do Excel (*.xlsx)")}
                       : Tipo{"csv", QStringLiteral("Exportar para CSV"),
                              QStringLiteral("Arquivo CSV (*.csv)")};
    const ReportTemplate& tpl = m_document.reportTemplate();
    // The suggested file goes in the user's Documents folder and is named from the template's
    // fileName, or "Relatorio" when that is empty. For example, "Vendas" exported as CSV gives
    // ".../Documents/Vendas.csv".
    const QString sugerido =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath((tpl.fileName.isEmpty() ? QStringLiteral("Relatorio") : tpl.fileName) + u'.' +
                      QLatin1String(t.extensao));
    QString caminho = dialogs().saveFileName(this, t.titulo, sugerido, t.filtro);
    // An empty name is how Dialogs reports Cancel: nothing is written and no message is shown.
    if (caminho.isEmpty())
        return false;
    // Only a name with no suffix gets the extension: "vendas" becomes "vendas.csv", while
    // "vendas.txt" is kept as typed.
    if (QFileInfo(caminho).suffix().isEmpty())
        caminho += u'.' + QLatin1String(t.extensao);

    QString erro;
    bool ok = false;
    switch (format) {
    case Format::Pdf:
        // PDF renders the document's pages. The spreadsheet and CSV exports instead write the
        // template's export columns over the document's detail rows.
        ok = reportexport::toPdf(m_document, caminho, &erro);
        break;
    case Format::Xlsx:
        ok = reportexport::toXlsx(tpl, m_document.rows(), caminho, &erro);
        break;
    case Format::Csv:
        ok = reportexport::toCsv(tpl, m_document.rows(), caminho, &erro);
        break;
    }
    // The error text comes from the export function; the warning shows it and false goes back to
    // the caller.
    if (!ok)
        dialogs().message(this, erro, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    return ok;
}

void ReportPreview::imprimir() {
    QPrintDialog dlg(&m_printer, this);
    // The page-range option lets the user choose pages between 1 and the preview's current page
    // count.
    dlg.setOption(QAbstractPrintDialog::PrintPageRange);
    dlg.setMinMax(1, pageCount());
    // print() goes back through paintRequested, so the printed pages come from the same render
    // call as the preview, using the settings chosen in the dialog.
    if (dlg.exec() == QDialog::Accepted)
        Preview->print();
}

void ReportPreview::configurarPagina() {
    QPageSetupDialog dlg(&m_printer, this);
    if (dlg.exec() == QDialog::Accepted) {
        // Full page is set again after the user's changes so the origin stays at the paper's
        // corner. updatePreview then lays the pages out again for the new paper size or
        // orientation.
        m_printer.setFullPage(true);
        Preview->updatePreview();
    }
}

void mostrarRelatorio(QWidget* parent, ReportDocument& document) {
    // The dialog lives on the stack only while exec() runs, so the document needs to outlive just
    // this call.
    ReportPreview preview(document, parent);
    preview.exec();
}
