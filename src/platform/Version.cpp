#include "platform/Version.h"

#include <QStringList>

#ifndef TILVAR_VERSION_TEXT
#define TILVAR_VERSION_TEXT ""
#endif

QString versionText(const QString& raw)
{
    const QString fallback = QStringLiteral("1.0.0");
    const QStringList parts = raw.split(u'.');
    if (parts.size() != 4)
        return fallback;
    QStringList out;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 5)
            return fallback;
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return fallback;
        const int v = p.toInt();
        if (v > 65535)
            return fallback;
        out << QString::number(v); // "%d": no leading zeros
    }
    return out.join(u'.');
}

QString programVersion() { return versionText(QStringLiteral(TILVAR_VERSION_TEXT)); }
