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
