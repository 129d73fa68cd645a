#pragma once

#include <QDir>
#include <QString>

// The official NFC-e schema folder (PL_010_V1.30): $TILVAR_NFE_ESQUEMAS, else the package
// shipped in the repository (resources/nfe/PL_010_V1.30).
inline QString pastaEsquemas(const QString& fonte) {
    const QString env = qEnvironmentVariable("TILVAR_NFE_ESQUEMAS");
    if (!env.isEmpty())
        return env;
    return QDir::cleanPath(QDir(fonte).absoluteFilePath(QStringLiteral("resources/nfe/PL_010_V1.30")));
}
