#include "controllers/CertificadoEstacao.h"

#include "platform/AppConfig.h"

#include <QFileInfo>

std::unique_ptr<nfce::Signatario> novoSignatario(const AppConfig& config) {
    const AppConfig::Fiscal& f = config.fiscal;
    if (!f.assinador.trimmed().isEmpty())
        return std::make_unique<nfce::SignatarioRemoto>(f.assinador.trimmed());
    return std::make_unique<nfce::SignatarioLocal>(
        nfce::Certificado::carregar(f.certificado, f.senhaCertificado), f.autoridadeCertificadora);
}

nfce::Signatario& signatarioDaEstacao() {
    static std::unique_ptr<nfce::Signatario> cache;
    static QString chave;
    const AppConfig::Fiscal& f = appConfig().fiscal;
    QString atual;
    if (!f.assinador.trimmed().isEmpty()) {
        atual = QStringLiteral("socket|") + f.assinador.trimmed();
    } else {
        const QFileInfo info(f.certificado);
        atual = f.certificado + QLatin1Char('|') +
                QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                QString::number(info.size()) + QLatin1Char('|') + f.autoridadeCertificadora;
    }
    if (!cache || chave != atual) {
        cache.reset();
        cache = novoSignatario(appConfig());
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
