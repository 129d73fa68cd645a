#include "controllers/CertificadoUso.h"

#include "controllers/CertificadoEstacao.h"

#include <QDateTime>

QString certificadoInutilizavel() {
    try {
        const nfce::Signatario::Situacao c = signatarioDaEstacao().situacao();
        if (c.validoAte.isValid() && c.validoAte < QDateTime::currentDateTimeUtc())
            return QStringLiteral("O certificado digital desta estação está vencido (desde %1): "
                                  "nenhuma NFC-e pode ser assinada. Vendas com NFC-e não são "
                                  "iniciadas neste caixa até que um certificado válido seja "
                                  "instalado.")
                .arg(c.validoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("O certificado digital desta estação não pode ser usado: %1 "
                              "Vendas com NFC-e não são iniciadas neste caixa até que um "
                              "certificado válido seja instalado.")
            .arg(QString::fromUtf8(e.what()));
    }
}
