#include "fiscal/EnderecosSefaz.h"

#include "platform/AppConfig.h"

namespace nfce {

namespace {

// São Paulo (SEFAZ-SP, NFC-e): web services at .../ws/<Service>.asmx; the QR code and key lookup
// addresses as SEFAZ-SP lists them. Other states: [Fiscal] Url* (see the README).
Enderecos tabela(const QString& uf, int ambiente) {
    Enderecos e;
    if (uf == QLatin1String("SP")) {
        const QString ws = ambiente == 1
                               ? QStringLiteral("https://nfce.fazenda.sp.gov.br/ws/")
                               : QStringLiteral("https://homologacao.nfce.fazenda.sp.gov.br/ws/");
        e.autorizacao = ws + QStringLiteral("NFeAutorizacao4.asmx");
        e.consultaProtocolo = ws + QStringLiteral("NFeConsultaProtocolo4.asmx");
        e.statusServico = ws + QStringLiteral("NFeStatusServico4.asmx");
        e.evento = ws + QStringLiteral("NFeRecepcaoEvento4.asmx");
        e.inutilizacao = ws + QStringLiteral("NFeInutilizacao4.asmx");
        const QString portal = ambiente == 1
                                   ? QStringLiteral("https://www.nfce.fazenda.sp.gov.br/")
                                   : QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/");
        e.qrCode = portal + QStringLiteral("qrcode");
        e.urlChave = portal + QStringLiteral("consulta");
    } else if (uf == QLatin1String("RS")) {
        e.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx");
        e.urlChave = QStringLiteral("www.sefaz.rs.gov.br/nfce/consulta");
    }
    return e;
}

void sobrepor(QString& alvo, const QString& valor) {
    if (!valor.trimmed().isEmpty())
        alvo = valor.trimmed();
}

} // namespace

Enderecos enderecos(const QString& uf, int ambiente, const AppConfig& config) {
    Enderecos e = tabela(uf.trimmed().toUpper(), ambiente);
    const AppConfig::Fiscal& f = config.fiscal;
    sobrepor(e.autorizacao, f.urlAutorizacao);
    sobrepor(e.consultaProtocolo, f.urlConsultaProtocolo);
    sobrepor(e.statusServico, f.urlStatusServico);
    sobrepor(e.evento, f.urlEvento);
    sobrepor(e.inutilizacao, f.urlInutilizacao);
    sobrepor(e.qrCode, f.urlQrCode);
    sobrepor(e.urlChave, f.urlChave);
    return e;
}

} // namespace nfce
