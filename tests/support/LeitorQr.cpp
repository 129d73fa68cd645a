#include "support/LeitorQr.h"

#include <QProcess>
#include <QTemporaryDir>

QString lerQr(const QImage& imagem) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    if (!dir.isValid() || !imagem.save(png))
        return QStringLiteral("(imagem não gravada)");
    QProcess p;
    // The code's bytes as they are (-Sbinary): left to itself zbar guesses a UTF-8 "Ã" to be
    // Shift-JIS.
    p.start(QStringLiteral("zbarimg"),
            {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    if (!p.waitForFinished(20000))
        return QStringLiteral("(zbarimg não terminou)");
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    if (texto.endsWith(u'\n')) // the codes read here never end with one
        texto.chop(1);
    return p.exitCode() == 0 ? texto
                             : QStringLiteral("(zbarimg: código %1, %2)")
                                   .arg(p.exitCode())
                                   .arg(QString::fromUtf8(p.readAllStandardError()));
}
