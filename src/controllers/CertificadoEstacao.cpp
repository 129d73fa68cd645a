#include "controllers/CertificadoEstacao.h"

#include "platform/AppConfig.h"

#include <QFileInfo>

#include <optional>

const nfce::Certificado& certificadoDaEstacao() {
    static std::optional<nfce::Certificado> cache;
    static QString chave;
    const AppConfig::Fiscal& f = appConfig().fiscal;
    const QFileInfo info(f.certificado);
    const QString atual = f.certificado + QLatin1Char('|') +
                          QString::number(info.lastModified().toMSecsSinceEpoch()) +
                          QLatin1Char('|') + QString::number(info.size());
    if (!cache || chave != atual) {
        cache.reset();
        cache = nfce::Certificado::carregar(f.certificado, f.senhaCertificado);
        chave = atual;
    }
    return *cache;
}

QString versaoPrograma() {
#ifdef TILVAR_VERSION_TEXT
    return QStringLiteral("TILVAR ") + QStringLiteral(TILVAR_VERSION_TEXT);
#else
    return QStringLiteral("TILVAR");
#endif
}
