#include "platform/Icones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon iconeOlho() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5));
    QPainterPath olho;
    olho.moveTo(3, 16);
    olho.quadTo(16, 4, 29, 16);
    olho.quadTo(16, 28, 3, 16);
    p.drawPath(olho);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawEllipse(QPointF(16, 16), 5, 5);
    return QIcon(pm);
}

QIcon iconeCalculadora() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    p.setBrush(QColor(0xe8, 0xec, 0xf1));
    p.drawRoundedRect(QRectF(6, 2, 20, 28), 3, 3);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRect(QRectF(9, 5, 14, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(9 + c * 5, 14 + r * 5, 3.5, 3.5));
    return QIcon(pm);
}

QIcon iconeEmbalagem() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x1f), 2));
    p.setBrush(QColor(0xd9, 0xa4, 0x5b));
    p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(24, 8), QPointF(42, 16), QPointF(24, 24)}));
    p.setBrush(QColor(0xc6, 0x8c, 0x3e));
    p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(24, 24), QPointF(24, 44), QPointF(6, 36)}));
    p.setBrush(QColor(0xb0, 0x77, 0x2c));
    p.drawPolygon(QPolygonF({QPointF(42, 16), QPointF(24, 24), QPointF(24, 44), QPointF(42, 36)}));
    p.setPen(QPen(QColor(0xf2, 0xe3, 0xc6), 3));
    p.drawLine(QPointF(15, 12), QPointF(33, 20)); // tape
    return QIcon(pm);
}

QIcon iconeCaixaRegistradora() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRoundedRect(QRectF(14, 4, 22, 12), 2, 2); // display
    p.setBrush(QColor(0xe8, 0xec, 0xf1));
    p.drawRoundedRect(QRectF(6, 18, 36, 18), 3, 3); // keys
    p.setBrush(QColor(0x8a, 0x94, 0xa0));
    p.drawRect(QRectF(4, 36, 40, 8)); // drawer
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            p.drawRect(QRectF(10 + c * 6, 22 + r * 6, 4, 3.5));
    return QIcon(pm);
}
