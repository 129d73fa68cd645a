#include "fiscal/EnderecosSefaz.h"

#include "platform/AppConfig.h"

#include <QHash>

namespace nfce {

namespace {

// An authoriser's NFC-e web services: base address per environment and each service's path.
struct Autorizador {
    const char* homologacao;
    const char* producao;
    const char* autorizacao;
    const char* consultaProtocolo;
    const char* statusServico;
    const char* evento;
    const char* inutilizacao;
};

// The authorisers' addresses (NFeAutorizacao4 and its four companions). The sources of each
// row and the date they were read are in the README ("Os autorizadores de cada UF").
const Autorizador kSP{"https://homologacao.nfce.fazenda.sp.gov.br/ws/",
                      "https://nfce.fazenda.sp.gov.br/ws/",
                      "NFeAutorizacao4.asmx", "NFeConsultaProtocolo4.asmx", "NFeStatusServico4.asmx",
                      "NFeRecepcaoEvento4.asmx", "NFeInutilizacao4.asmx"};
const Autorizador kSVRS{"https://nfce-homologacao.svrs.rs.gov.br/ws/",
                        "https://nfce.svrs.rs.gov.br/ws/",
                        "NfeAutorizacao/NFeAutorizacao4.asmx", "NfeConsulta/NfeConsulta4.asmx",
                        "NfeStatusServico/NfeStatusServico4.asmx",
                        "recepcaoevento/recepcaoevento4.asmx",
                        "nfeinutilizacao/nfeinutilizacao4.asmx"};
const Autorizador kRS{"https://nfce-homologacao.sefazrs.rs.gov.br/ws/",
                      "https://nfce.sefazrs.rs.gov.br/ws/",
                      "NfeAutorizacao/NFeAutorizacao4.asmx", "NfeConsulta/NfeConsulta4.asmx",
                      "NfeStatusServico/NfeStatusServico4.asmx",
                      "recepcaoevento/recepcaoevento4.asmx", "nfeinutilizacao/nfeinutilizacao4.asmx"};
const Autorizador kAM{"https://homnfce.sefaz.am.gov.br/nfce-services/services/",
                      "https://nfce.sefaz.am.gov.br/nfce-services/services/",
                      "NfeAutorizacao4", "NfeConsulta4", "NfeStatusServico4", "RecepcaoEvento4",
                      "NfeInutilizacao4"};
const Autorizador kMT{"https://homologacao.sefaz.mt.gov.br/nfcews/services/",
                      "https://nfce.sefaz.mt.gov.br/nfcews/services/",
                      "NfeAutorizacao4", "NfeConsulta4", "NfeStatusServico4", "RecepcaoEvento4",
                      "NfeInutilizacao4"};
// CE, GO, MG, MS and PR name their services alike.
constexpr const char* kAut = "NFeAutorizacao4";
constexpr const char* kCons = "NFeConsultaProtocolo4";
constexpr const char* kStat = "NFeStatusServico4";
constexpr const char* kEvt = "NFeRecepcaoEvento4";
constexpr const char* kInut = "NFeInutilizacao4";
const Autorizador kCE{"https://nfceh.sefaz.ce.gov.br/nfce4/services/",
                      "https://nfce.sefaz.ce.gov.br/nfce4/services/", kAut, kCons, kStat, kEvt, kInut};
const Autorizador kGO{"https://homolog.sefaz.go.gov.br/nfe/services/",
                      "https://nfe.sefaz.go.gov.br/nfe/services/", kAut, kCons, kStat, kEvt, kInut};
const Autorizador kMG{"https://hnfce.fazenda.mg.gov.br/nfce/services/",
                      "https://nfce.fazenda.mg.gov.br/nfce/services/", kAut, kCons, kStat, kEvt, kInut};
const Autorizador kMS{"https://hom.nfce.sefaz.ms.gov.br/ws/", "https://nfce.sefaz.ms.gov.br/ws/",
                      kAut, kCons, kStat, kEvt, kInut};
const Autorizador kPR{"https://homologacao.nfce.sefa.pr.gov.br/nfce/",
                      "https://nfce.sefa.pr.gov.br/nfce/", kAut, kCons, kStat, kEvt, kInut};

// Each state: its authoriser, and the consumer's addresses it publishes (QR code and key
// lookup) in homologação and produção. An empty address was not found: [Fiscal] Url* sets it.
struct Estado {
    const Autorizador* autorizador;
    const char* qrHomologacao;
    const char* qrProducao;
    const char* chaveHomologacao;
    const char* chaveProducao;
};

const QHash<QString, Estado>& estados() {
    static const QHash<QString, Estado> t{
        {"AC", {&kSVRS, "http://www.hml.sefaznet.ac.gov.br/nfce/qrcode",
                "http://www.sefaznet.ac.gov.br/nfce/qrcode", "www.sefaznet.ac.gov.br/nfce/consulta",
                "www.sefaznet.ac.gov.br/nfce/consulta"}},
        {"AL", {&kSVRS, "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp",
                "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp",
                "www.sefaz.al.gov.br/nfce/consulta", "www.sefaz.al.gov.br/nfce/consulta"}},
        {"AM", {&kAM, "https://sistemas.sefaz.am.gov.br/nfceweb-hom/consultarNFCe.jsp",
                "https://sistemas.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp",
                "www.sefaz.am.gov.br/nfce/consulta", "www.sefaz.am.gov.br/nfce/consulta"}},
        {"AP", {&kSVRS, "https://www.sefaz.ap.gov.br/nfcehml/nfce.php",
                "https://www.sefaz.ap.gov.br/nfce/nfcep.php", "www.sefaz.ap.gov.br/nfce/consulta",
                "www.sefaz.ap.gov.br/nfce/consulta"}},
        {"BA", {&kSVRS, "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
                "http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
                "http://hinternet.sefaz.ba.gov.br/nfce/consulta",
                "http://www.sefaz.ba.gov.br/nfce/consulta"}},
        {"CE", {&kCE, "http://nfceh.sefaz.ce.gov.br/pages/ShowNFCe.html",
                "http://nfce.sefaz.ce.gov.br/pages/ShowNFCe.html",
                "www.sefaz.ce.gov.br/nfce/consulta", "www.sefaz.ce.gov.br/nfce/consulta"}},
        {"DF", {&kSVRS, "http://www.fazenda.df.gov.br/nfce/qrcode",
                "http://www.fazenda.df.gov.br/nfce/qrcode", "www.fazenda.df.gov.br/nfce/consulta",
                "www.fazenda.df.gov.br/nfce/consulta"}},
        {"ES", {&kSVRS, "http://homologacao.sefaz.es.gov.br/ConsultaNFCe/qrcode.aspx",
                "http://app.sefaz.es.gov.br/ConsultaNFCe/qrcode.aspx",
                "www.sefaz.es.gov.br/nfce/consulta", "www.sefaz.es.gov.br/nfce/consulta"}},
        {"GO", {&kGO, "http://homolog.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
                "http://nfe.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
                "www.nfce.go.gov.br/post/ver/214413/consulta-nfc-e-homologacao",
                "www.sefaz.go.gov.br/nfce/consulta"}},
        {"MA", {&kSVRS, "http://www.hom.nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp",
                "https://nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp",
                "www.sefaz.ma.gov.br/nfce/consulta", "www.sefaz.ma.gov.br/nfce/consulta"}},
        {"MG", {&kMG, "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
                "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
                "https://hportalsped.fazenda.mg.gov.br/portalnfce",
                "https://portalsped.fazenda.mg.gov.br/portalnfce"}},
        {"MS", {&kMS, "http://www.dfe.ms.gov.br/nfce/qrcode", "http://www.dfe.ms.gov.br/nfce/qrcode",
                "http://www.dfe.ms.gov.br/nfce/consulta", "http://www.dfe.ms.gov.br/nfce/consulta"}},
        {"MT", {&kMT, "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce",
                "http://www.sefaz.mt.gov.br/nfce/consultanfce",
                "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce",
                "http://www.sefaz.mt.gov.br/nfce/consultanfce"}},
        {"PA", {&kSVRS,
                "https://appnfc.sefa.pa.gov.br/portal-homologacao/view/consultas/nfce/nfceForm.seam",
                "https://appnfc.sefa.pa.gov.br/portal/view/consultas/nfce/nfceForm.seam",
                "www.sefa.pa.gov.br/nfce/consulta", "www.sefa.pa.gov.br/nfce/consulta"}},
        {"PB", {&kSVRS, "http://www.receita.pb.gov.br/nfcehom", "http://www.receita.pb.gov.br/nfce",
                "www.receita.pb.gov.br/nfcehom", "www.receita.pb.gov.br/nfce/consulta"}},
        {"PE", {&kSVRS, "http://nfcehomolog.sefaz.pe.gov.br/nfce/consulta",
                "http://nfce.sefaz.pe.gov.br/nfce/consulta", "nfce.sefaz.pe.gov.br/nfce/consulta",
                "nfce.sefaz.pe.gov.br/nfce/consulta"}},
        {"PI", {&kSVRS, "http://www.sefaz.pi.gov.br/nfce/qrcode",
                "http://www.sefaz.pi.gov.br/nfce/qrcode", "www.sefaz.pi.gov.br/nfce/consulta",
                "www.sefaz.pi.gov.br/nfce/consulta"}},
        {"PR", {&kPR, "http://www.fazenda.pr.gov.br/nfce/qrcode",
                "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/consulta",
                "http://www.fazenda.pr.gov.br/nfce/consulta"}},
        {"RJ", {&kSVRS, "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode",
                "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode",
                "www.fazenda.rj.gov.br/nfce/consulta", "www.fazenda.rj.gov.br/nfce/consulta"}},
        {"RN", {&kSVRS, "http://hom.nfce.set.rn.gov.br/consultarNFCe.aspx",
                "http://nfce.set.rn.gov.br/consultarNFCe.aspx", "www.set.rn.gov.br/nfce/consulta",
                "www.set.rn.gov.br/nfce/consulta"}},
        {"RO", {&kSVRS, "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp",
                "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp",
                "www.sefin.ro.gov.br/nfce/consulta", "www.sefin.ro.gov.br/nfce/consulta"}},
        {"RR", {&kSVRS, "http://200.174.88.103:8080/nfce/servlet/qrcode",
                "https://www.sefaz.rr.gov.br/servlet/qrcode", "www.sefaz.rr.gov.br/nfce/consulta",
                "www.sefaz.rr.gov.br/nfce/consulta"}},
        {"RS", {&kRS, "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx",
                "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta",
                "www.sefaz.rs.gov.br/nfce/consulta"}},
        // SC: the QR code's address was not found in any source read (see the README).
        {"SC", {&kSVRS, "", "", "https://hom.sat.sef.sc.gov.br/nfce/consulta",
                "https://sat.sef.sc.gov.br/nfce/consulta"}},
        {"SE", {&kSVRS, "http://www.hom.nfe.se.gov.br/nfce/qrcode",
                "http://www.nfce.se.gov.br/nfce/qrcode", "http://www.hom.nfe.se.gov.br/nfce/consulta",
                "http://www.nfce.se.gov.br/nfce/consulta"}},
        {"SP", {&kSP, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
                "https://www.nfce.fazenda.sp.gov.br/qrcode",
                "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta",
                "https://www.nfce.fazenda.sp.gov.br/consulta"}},
        {"TO", {&kSVRS, "http://homologacao.sefaz.to.gov.br/nfce/qrcode",
                "http://www.sefaz.to.gov.br/nfce/qrcode",
                "http://homologacao.sefaz.to.gov.br/nfce/consulta.jsf",
                "www.sefaz.to.gov.br/nfce/consulta"}},
    };
    return t;
}

Enderecos tabela(const QString& uf, int ambiente) {
    Enderecos e;
    const auto it = estados().constFind(uf);
    if (it == estados().cend() || (ambiente != 1 && ambiente != 2))
        return e;
    const Estado& s = *it;
    const Autorizador& a = *s.autorizador;
    const QString base = QString::fromLatin1(ambiente == 1 ? a.producao : a.homologacao);
    e.autorizacao = base + QLatin1String(a.autorizacao);
    e.consultaProtocolo = base + QLatin1String(a.consultaProtocolo);
    e.statusServico = base + QLatin1String(a.statusServico);
    e.evento = base + QLatin1String(a.evento);
    e.inutilizacao = base + QLatin1String(a.inutilizacao);
    e.qrCode = QString::fromLatin1(ambiente == 1 ? s.qrProducao : s.qrHomologacao);
    e.urlChave = QString::fromLatin1(ambiente == 1 ? s.chaveProducao : s.chaveHomologacao);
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

QList<QPair<QString, QString>> listaEnderecos(const Enderecos& e) {
    return {{QStringLiteral("NFeAutorizacao4"), e.autorizacao},
            {QStringLiteral("NFeConsultaProtocolo4"), e.consultaProtocolo},
            {QStringLiteral("NFeStatusServico4"), e.statusServico},
            {QStringLiteral("NFeRecepcaoEvento4"), e.evento},
            {QStringLiteral("NFeInutilizacao4"), e.inutilizacao},
            {QStringLiteral("QRCode"), e.qrCode},
            {QStringLiteral("ConsultaChave"), e.urlChave}};
}

} // namespace nfce
