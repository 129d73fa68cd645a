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
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ReportPreview::ReportPreview(ReportDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document) {
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(document.reportTemplate().name);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    m_printer.setFullPage(true);
    m_printer.setDocName(document.reportTemplate().name);
    m_printer.setPageSize(QPageSize(document.reportTemplate().pageMm, QPageSize::Millimeter, {},
                                    QPageSize::FuzzyMatch));
    m_printer.setPageOrientation(QPageLayout::Portrait);
    m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    Preview = new QPrintPreviewWidget(&m_printer, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        m_document.render(*p, p->fromPage(), p->toPage());
    });
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, [this] { atualizarPagina(); });

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarraRelatorio"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto botao = [&](const QString& nome, const QString& texto, QStyle::StandardPixmap icone,
                     const QKeySequence& atalho, const std::function<void()>& acao) {
        QAction* a = barra->addAction(style()->standardIcon(icone), texto);
        if (!atalho.isEmpty()) {
            a->setShortcut(atalho);
            a->setToolTip(texto + QStringLiteral(" (") + atalho.toString(QKeySequence::NativeText) +
                          QStringLiteral(")"));
        }
        connect(a, &QAction::triggered, this, [this, acao] { runGuarded(this, acao); });
        auto* b = qobject_cast<QToolButton*>(barra->widgetForAction(a));
        b->setObjectName(nome);
        b->setFocusPolicy(Qt::TabFocus); // reachable with Tab, not only the mouse
        return b;
    };
    BtnImprimir = botao(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"),
                        QStyle::SP_DialogSaveButton, QKeySequence::Print, [this] { imprimir(); });
    BtnPDF = botao(QStringLiteral("BtnPDF"), QStringLiteral("PDF"), QStyle::SP_FileIcon,
                   QKeySequence(Qt::CTRL | Qt::Key_D), [this] { exportar(Format::Pdf); });
    BtnExcel = botao(QStringLiteral("BtnExcel"), QStringLiteral("Excel"),
                     QStyle::SP_FileDialogDetailedView, QKeySequence(Qt::CTRL | Qt::Key_E),
                     [this] { exportar(Format::Xlsx); });
    BtnCSV = botao(QStringLiteral("BtnCSV"), QStringLiteral("CSV"),
                   QStyle::SP_FileDialogListView, QKeySequence(Qt::CTRL | Qt::Key_T),
                   [this] { exportar(Format::Csv); });
    BtnExcel->setEnabled(reportexport::xlsxAvailable());
    barra->addSeparator();
    botao(QStringLiteral("BtnPrimeira"), QStringLiteral("Primeira"), QStyle::SP_MediaSkipBackward,
          QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { Preview->setCurrentPage(1); });
    botao(QStringLiteral("BtnAnterior"), QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward,
          QKeySequence(Qt::Key_PageUp),
          [this] { Preview->setCurrentPage(std::max(1, Preview->currentPage() - 1)); });
    botao(QStringLiteral("BtnProxima"), QStringLiteral("Próxima"), QStyle::SP_MediaSeekForward,
          QKeySequence(Qt::Key_PageDown),
          [this] { Preview->setCurrentPage(std::min(pageCount(), Preview->currentPage() + 1)); });
    botao(QStringLiteral("BtnUltima"), QStringLiteral("Última"), QStyle::SP_MediaSkipForward,
          QKeySequence(Qt::CTRL | Qt::Key_End), [this] { Preview->setCurrentPage(pageCount()); });
    LblPagina = new QLabel(this);
    LblPagina->setObjectName(QStringLiteral("LblPagina"));
    LblPagina->setContentsMargins(8, 0, 8, 0);
    barra->addWidget(LblPagina);
    barra->addSeparator();
    botao(QStringLiteral("BtnMenosZoom"), QStringLiteral("Reduzir"), QStyle::SP_ArrowDown,
          QKeySequence::ZoomOut, [this] { Preview->zoomOut(); });
    botao(QStringLiteral("BtnMaisZoom"), QStringLiteral("Ampliar"), QStyle::SP_ArrowUp,
          QKeySequence::ZoomIn, [this] { Preview->zoomIn(); });
    botao(QStringLiteral("BtnLargura"), QStringLiteral("Largura da página"),
          QStyle::SP_ToolBarHorizontalExtensionButton, QKeySequence(Qt::CTRL | Qt::Key_1),
          [this] { Preview->fitToWidth(); });
    botao(QStringLiteral("BtnPaginaInteira"), QStringLiteral("Página inteira"),
          QStyle::SP_TitleBarNormalButton, QKeySequence(Qt::CTRL | Qt::Key_2),
          [this] { Preview->fitInView(); });
    botao(QStringLiteral("BtnConfigurar"), QStringLiteral("Configurar página"),
          QStyle::SP_FileDialogInfoView, {}, [this] { configurarPagina(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(barra);
    root->addWidget(Preview, 1);
    resize(980, 900);
    Preview->fitToWidth();
    Preview->setFocus();
}

int ReportPreview::pageCount() const { return Preview->pageCount(); }

void ReportPreview::atualizarPagina() {
    LblPagina->setText(QStringLiteral("Página %1 de %2").arg(Preview->currentPage()).arg(pageCount()));
}

bool ReportPreview::exportar(Format format) {
    struct Tipo {
        const char* extensao;
        QString titulo, filtro;
    };
    const Tipo t = format == Format::Pdf
                       ? Tipo{"pdf", QStringLiteral("Exportar para PDF"),
                              QStringLiteral("Arquivo PDF (*.pdf)")}
                   : format == Format::Xlsx
                       ? Tipo{"xlsx", QStringLiteral("Exportar para Excel"),
                              QStringLiteral("Pasta de trabalho do Excel (*.xlsx)")}
                       : Tipo{"csv", QStringLiteral("Exportar para CSV"),
                              QStringLiteral("Arquivo CSV (*.csv)")};
    const ReportTemplate& tpl = m_document.reportTemplate();
    const QString sugerido =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath((tpl.fileName.isEmpty() ? QStringLiteral("Relatorio") : tpl.fileName) +
                      u'.' + QLatin1String(t.extensao));
    QString caminho = dialogs().saveFileName(this, t.titulo, sugerido, t.filtro);
    if (caminho.isEmpty())
        return false;
    if (QFileInfo(caminho).suffix().isEmpty())
        caminho += u'.' + QLatin1String(t.extensao);

    QString erro;
    bool ok = false;
    switch (format) {
    case Format::Pdf:
        ok = reportexport::toPdf(m_document, caminho, &erro);
        break;
    case Format::Xlsx:
        ok = reportexport::toXlsx(tpl, m_document.rows(), caminho, &erro);
        break;
    case Format::Csv:
        ok = reportexport::toCsv(tpl, m_document.rows(), caminho, &erro);
        break;
    }
    if (!ok)
        dialogs().message(this, erro, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    return ok;
}

void ReportPreview::imprimir() {
    QPrintDialog dlg(&m_printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange);
    dlg.setMinMax(1, pageCount());
    if (dlg.exec() == QDialog::Accepted)
        Preview->print();
}

void ReportPreview::configurarPagina() {
    QPageSetupDialog dlg(&m_printer, this);
    if (dlg.exec() == QDialog::Accepted) {
        m_printer.setFullPage(true);
        Preview->updatePreview();
    }
}

void mostrarRelatorio(QWidget* parent, ReportDocument& document) {
    ReportPreview preview(document, parent);
    preview.exec();
}
