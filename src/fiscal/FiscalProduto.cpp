#include "fiscal/FiscalProduto.h"

#include <QRegularExpression>

namespace nfce {

namespace {
bool digitos(const QString& t, int n) {
    static const QRegularExpression so(QStringLiteral("^[0-9]+$"));
    return t.size() == n && so.match(t).hasMatch();
}
} // namespace

QString motivoFiscalProduto(const QString& ncm, int cfop, const QString& csosn, const QString& cst,
                            const QString& cest) {
    if (!ncm.isEmpty() && !digitos(ncm, 8))
        return QStringLiteral("O NCM deve ter 8 dígitos.");
    if (cfop != 0 && (cfop < 1000 || cfop > 7999))
        return QStringLiteral("O CFOP deve ter 4 dígitos.");
    if (!csosn.isEmpty() && !QStringList{"102", "103", "300", "400", "500"}.contains(csosn))
        return QStringLiteral("CSOSN não aceito em NFC-e (use 102, 103, 300, 400 ou 500).");
    if (!cst.isEmpty() && !QStringList{"00", "40", "41", "60"}.contains(cst))
        return QStringLiteral("CST de ICMS não aceito em NFC-e (use 00, 40, 41 ou 60).");
    if (!cest.isEmpty() && !digitos(cest, 7))
        return QStringLiteral("O CEST deve ter 7 dígitos.");
    return {};
}

} // namespace nfce
