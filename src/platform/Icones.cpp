#include "platform/Icones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon iconeOlho()
{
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

QIcon iconeCalculadora()
{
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
