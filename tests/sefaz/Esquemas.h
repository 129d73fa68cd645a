#pragma once

#include <QDir>
#include <QString>

// The official NFC-e schema folder (PL_010_V1.30): $TILVAR_NFE_ESQUEMAS, else the shared folder
// beside the checkout (../shared/nfe/schemas/PL_010_V1.30, one or two levels up).
inline QString pastaEsquemas(const QString& fonte) {
    const QString env = qEnvironmentVariable("TILVAR_NFE_ESQUEMAS");
    if (!env.isEmpty())
        return env;
    for (const char* rel : {"../shared/nfe/schemas/PL_010_V1.30", "../../shared/nfe/schemas/PL_010_V1.30"}) {
        const QString p = QDir(fonte).absoluteFilePath(QLatin1String(rel));
        if (QDir(p).exists())
            return QDir::cleanPath(p);
    }
    return {};
}
