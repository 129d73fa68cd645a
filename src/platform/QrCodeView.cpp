/*
 * Shows a QrCode scaled to the widget: setText re-encodes at level M and asks for a new layout,
 * the size hints follow the code's module count, and paintEvent draws the image that render
 * builds, centred.
 */
#include "platform/QrCodeView.h"

#include <QPainter>

namespace {
constexpr int QuietModules = 4;
} // namespace

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QrCodeView::setText(const QByteArray& text) {
    // Same text: no re-encoding, relayout or repaint.
    if (text == m_text)
        return;
    m_text = text;
    m_code = QrCode::encode(text, QrCode::Level::M);
    updateGeometry();
    update();
}

QImage QrCodeView::render(const QrCode& code, int pixelsPerModule) {
    // E.g. a 25-module code at 8 pixels a module: (25 + 8) × 8 = 264 pixels a side.
    const int side = (code.size() + 2 * QuietModules) * pixelsPerModule;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x)
            if (code.dark(x, y))
                p.fillRect((x + QuietModules) * pixelsPerModule,
                           (y + QuietModules) * pixelsPerModule, pixelsPerModule, pixelsPerModule,
                           Qt::black);
    return img;
}

// About 8 pixels a module: a 49-module Pix code is some 460 pixels, 12 cm on a 96 dpi screen,
// readable from a phone at arm's length.
QSize QrCodeView::sizeHint() const {
    const int modules = (m_code.isEmpty() ? 41 : m_code.size()) + 2 * QuietModules;
    return {modules * 8, modules * 8};
}

QSize QrCodeView::minimumSizeHint() const {
    const int modules = (m_code.isEmpty() ? 41 : m_code.size()) + 2 * QuietModules;
    return {modules * 4, modules * 4};
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_code.isEmpty())
        return;
    const int modules = m_code.size() + 2 * QuietModules;
    // Whole pixels per module: a 300×200 widget and 33 modules give 200 / 33 = 6, a 198-pixel
    // image drawn at (51, 1); below one pixel a module it stays at 1 and the image spills past the
    // edges.
    const int unit = qMax(1, qMin(width(), height()) / modules);
    const QImage img = render(m_code, unit);
    p.drawImage((width() - img.width()) / 2, (height() - img.height()) / 2, img);
}
