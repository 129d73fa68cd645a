#pragma once

#include "platform/QrCode.h"

#include <QImage>
#include <QWidget>

// A QR code on screen: black modules on white with a quiet zone of 4 modules, drawn with
// QPainter as large as the widget allows in whole pixels per module (sharp edges for a phone's
// camera). Empty text: nothing drawn.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QByteArray& text);
    QByteArray text() const { return m_text; }
    const QrCode& code() const { return m_code; }

    // The code as an image, `pixelsPerModule` a module, quiet zone included.
    static QImage render(const QrCode& code, int pixelsPerModule);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QByteArray m_text;
    QrCode m_code;
};
