#include "fiscal/FiscalProduto.h"

#include <QRegularExpression>

namespace nfce {

namespace {
bool digitos(const QString& t, int n) {
    static const QRegularExpression so(QStringLiteral("^[0-9]+$"));
    return t.size() == n && so.match(t).hasMatch();
}
} // namespace

bool cfopNFCe(int cfop) {
    static const QList<int> lista{5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910, 5933};
    return lista.contains(cfop);
}

QString motivoFiscalProduto(const QString& ncm, int cfop, const QString& csosn, const QString& cst,
                            const QString& cest) {
    if (!ncm.isEmpty() && !digitos(ncm, 8))
        return QStringLiteral("O NCM deve ter 8 dígitos.");
    if (cfop != 0 && (cfop < 1000 || cfop > 7999))
        return QStringLiteral("O CFOP deve ter 4 dígitos.");
    if (cfop != 0 && !cfopNFCe(cfop))
        return QStringLiteral("CFOP não aceito em NFC-e (use 5101, 5102, 5103, 5104, 5115, 5405, "
                              "5656, 5667, 5910 ou 5933).");
    if (!csosn.isEmpty() && !QStringList{"102", "103", "300", "400", "500"}.contains(csosn))
        return QStringLiteral("CSOSN não aceito em NFC-e (use 102, 103, 300, 400 ou 500).");
    if (!cst.isEmpty() && !QStringList{"00", "20", "40", "41", "60"}.contains(cst))
        return QStringLiteral("CST de ICMS não aceito em NFC-e (use 00, 20, 40, 41 ou 60).");
    if (!cest.isEmpty() && !digitos(cest, 7))
        return QStringLiteral("O CEST deve ter 7 dígitos.");
    return {};
}

QString motivoRegimeProduto(int crt, int cfop, const QString& csosn, const QString& cst,
                            Currency reducaoBase) {
    if (crt == 2 || crt == 3) {
        if (cst.isEmpty())
            return QStringLiteral("Produto sem CST de ICMS: o regime da empresa (CRT %1) usa CST.")
                .arg(crt);
        if (cst == QLatin1String("20") &&
            !(reducaoBase.raw() > 0 && reducaoBase < Currency::fromRaw(100 * 10000)))
            return QStringLiteral(
                "CST 20 pede o percentual de redução da base do ICMS (Red.Bc.Icms %).");
        return {};
    }
    if (csosn.isEmpty())
        return QStringLiteral("Produto sem CSOSN: o regime da empresa (CRT %1) usa CSOSN.").arg(crt);
    if (crt == 4 && csosn != QLatin1String("102") && csosn != QLatin1String("300"))
        return QStringLiteral("MEI (CRT 4) usa na NFC-e somente o CSOSN 102 ou 300.");
    if (crt == 4 && cfop != 0 && cfop != 5102)
        return QStringLiteral("MEI (CRT 4) usa na NFC-e somente o CFOP 5102.");
    return {};
}

} // namespace nfce
