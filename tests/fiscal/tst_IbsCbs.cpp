// IBS/CBS on the NFC-e without a database: each item's group rounded to the cent over a table of
// items (odd quantities, discounts, the regime normal's deductions, a reduced rate, an exempt
// code), the note's totals equal to the items' sums, the schema, the stand-in's rules and its
// authorisation, and the manager's December warning.
#include "fiscal/Assinador.h"
#include "fiscal/ClienteSefaz.h"
#include "sefaz/SefazSimulada.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/IbsCbs.h"
#include "fiscal/MontadorNFCe.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"
#include "sefaz/RegrasIbsCbs.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace nfce;

namespace {

Currency c(const QString& t) {
    return Currency::fromDecimalText(t);
}

struct Caso {
    int crt;
    QString q, v, total, cst, classTrib, pRed;
    bool grupo;
    QString vBC, vUf, vCbs; // expected, worked out by hand
};

// name -> case. Rates of 2026: CBS 0,90 %, IBS-UF 0,10 %, IBS-Mun 0.
const QList<QPair<const char*, Caso>> kCasos = {
    {"one unit, Simples", {1, "1", "10", "10", "000", "000001", "0", true, "10.00", "0.01", "0.09"}},
    // 0.735 x 29.90 = 21.9765 -> 21.98; CBS 0.19782 -> 0.20, UF 0.021978 -> 0.02
    {"odd weight", {1, "0.735", "29.9", "21.98", "000", "000001", "0", true, "21.98", "0.02", "0.20"}},
    // 6 x 4.1666 = 25.00 charged 24.50 (discount 0.50): CBS 0.2205 -> 0.22, UF 0.0245 -> 0.02
    {"discount", {1, "6", "4.1666", "24.5", "000", "000001", "0", true, "24.50", "0.02", "0.22"}},
    // 5.00: CBS 0.045 and UF 0.005 are half cents, rounded up
    {"half cents", {1, "2", "2.5", "5", "000", "000001", "0", true, "5.00", "0.01", "0.05"}},
    // 100.00 less ICMS 18.00, PIS 1.65, COFINS 7.60 = 72.75: CBS 0.65475 -> 0.65, UF 0.07275 -> 0.07
    {"regime normal, deductions",
     {3, "4", "25", "100", "000", "000001", "0", true, "72.75", "0.07", "0.65"}},
    // reduced 60 %: CBS 0.36 % of 33.33 = 0.119988 -> 0.12, UF 0.04 % = 0.013332 -> 0.01
    {"reduced rate", {1, "3", "11.11", "33.33", "200", "200034", "60", true, "33.33", "0.01", "0.12"}},
    {"exempt, no group", {1, "1", "7.9", "7.9", "410", "410999", "0", false, "0", "0", "0"}},
};

Item itemDe(const Caso& k, int n) {
    Item i;
    i.codigo = QString::number(n);
    i.descricao = QStringLiteral("ITEM %1").arg(n);
    i.unidade = QStringLiteral("UN");
    i.ncm = QStringLiteral("19052090");
    i.cfop = QStringLiteral("5102");
    i.csosn = QStringLiteral("102");
    i.cst = QStringLiteral("00");
    i.quantidade = c(k.q);
    i.valorUnitario = c(k.v);
    i.total = c(k.total);
    i.aliquotaIcms = c(QStringLiteral("18"));
    i.aliquotaPis = c(QStringLiteral("1.65"));
    i.aliquotaCofins = c(QStringLiteral("7.6"));
    i.pisCst = 1;
    i.cofinsCst = 1;
    i.cstIbsCbs = k.cst;
    i.cClassTrib = k.classTrib;
    i.pRedIbs = i.pRedCbs = c(k.pRed);
    i.grupoIbsCbs = k.grupo;
    return i;
}

Nota nota(int crt, const QList<Item>& itens) {
    Nota n;
    n.serie = 1;
    n.numero = 77;
    n.cnf = QStringLiteral("48213907");
    n.ambiente = 2;
    n.emissao = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
    n.emitente = {QStringLiteral("11222333000181"), QStringLiteral("LOJA EXEMPLO LTDA"),
                  QStringLiteral("RUA DAS FLORES"), QStringLiteral("100"), QStringLiteral("CENTRO"),
                  QStringLiteral("3550308"), QStringLiteral("SAO PAULO"), QStringLiteral("SP"),
                  QStringLiteral("01001000"), QStringLiteral("111222333444"), crt};
    n.itens = QVector<Item>(itens.begin(), itens.end());
    n.pagamentos << Pagamento{QStringLiteral("01"), c(QStringLiteral("1000"))};
    n.ibsCbs = true;
    n.pCbs = c(QStringLiteral("0.9"));
    n.pIbsUf = c(QStringLiteral("0.1"));
    n.pIbsMun = Currency();
    return n;
}

// The text of `campo` inside the nItem-th det's IBSCBS (empty when absent).
QString doItem(xmlNode* raiz, int nItem, const char* campo) {
    int n = 0;
    for (xmlNode* d = achar(raiz, "infNFe")->children; d; d = d->next) {
        if (d->type != XML_ELEMENT_NODE || qstrcmp(reinterpret_cast<const char*>(d->name), "det"))
            continue;
        if (++n == nItem)
            return qstrcmp(campo, "vItem") == 0 ? texto(d, "vItem") : texto(achar(d, "IBSCBS"), campo);
    }
    return {};
}

} // namespace

class TestIbsCbs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void item_data();
    void item();
    void notaInteira_data();
    void notaInteira();
    void regrasDoAutorizador_data();
    void regrasDoAutorizador();
    void semAliquotas();
    void aviso_data();
    void aviso();

private:
    QByteArray assinada(const Nota& n);
    QTemporaryDir m_dir;
    CertificadosTeste m_cert;
    QString m_esquemas;
};

void TestIbsCbs::initTestCase() {
    m_esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
    QVERIFY2(!m_esquemas.isEmpty(), "schema folder not found (TILVAR_NFE_ESQUEMAS)");
    m_cert = CertificadosTeste::criar(m_dir.filePath(QStringLiteral("cert")));
}

QByteArray TestIbsCbs::assinada(const Nota& n) {
    NotaMontada m = montarNFCe(n);
    acrescentarQrCode(m.doc.get(),
                      urlQrCode(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
                                parametrosQrCode(m.chave, 2, 1, "TILVAR0TESTE0CSC0123456789ABCDEF")),
                      QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
    assinar(m.doc.get(), Certificado::carregar(m_cert.pfx, m_cert.senha));
    return serializar(m.doc.get());
}

void TestIbsCbs::item_data() {
    QTest::addColumn<int>("indice");
    for (int i = 0; i < kCasos.size(); ++i)
        QTest::newRow(kCasos[i].first) << i;
}

void TestIbsCbs::item() {
    QFETCH(int, indice);
    const Caso& k = kCasos[indice].second;
    const QByteArray xml = assinada(nota(k.crt, {itemDe(k, 1)}));
    const QStringList erros = validarEsquema(xml, m_esquemas + QStringLiteral("/nfe_v4.00.xsd"));
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
    XmlDoc doc = lerXml(xml);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    QCOMPARE(doItem(raiz, 1, "CST"), k.cst);
    QCOMPARE(doItem(raiz, 1, "cClassTrib"), k.classTrib);
    QCOMPARE(doItem(raiz, 1, "vItem"), decimal(c(k.total), 2));
    if (!k.grupo) {
        QVERIFY(!xml.contains("<gIBSCBS>"));
        QVERIFY(xml.contains("<vBCIBSCBS>0.00</vBCIBSCBS>"));
        return;
    }
    QCOMPARE(doItem(raiz, 1, "vBC"), k.vBC);
    QCOMPARE(doItem(raiz, 1, "vIBSUF"), k.vUf);
    QCOMPARE(doItem(raiz, 1, "vIBSMun"), QStringLiteral("0.00"));
    QCOMPARE(doItem(raiz, 1, "vIBS"), k.vUf);
    QCOMPARE(doItem(raiz, 1, "vCBS"), k.vCbs);
    QCOMPARE(doItem(raiz, 1, "pIBSUF"), QStringLiteral("0.1000"));
    QCOMPARE(doItem(raiz, 1, "pCBS"), QStringLiteral("0.9000"));
    QCOMPARE(xml.contains("<gRed>"), k.pRed != QLatin1String("0"));
    QCOMPARE(sefaz::regrasIbsCbs(raiz).motivo, QByteArray());
}

void TestIbsCbs::notaInteira_data() {
    QTest::addColumn<int>("crt");
    QTest::newRow("Simples Nacional with the group") << 1;
    QTest::newRow("regime normal") << 3;
}

// All the cases in one note: the totals are the items' sums to the cent, the note passes the
// schema and the stand-in authorises it.
void TestIbsCbs::notaInteira() {
    QFETCH(int, crt);
    QList<Item> itens;
    Currency vBC, vUf, vCbs, vNF;
    for (int i = 0; i < kCasos.size(); ++i) {
        const Caso& k = kCasos[i].second;
        if (k.crt != crt && k.crt == 3)
            continue; // the deductions case needs the regime normal
        Caso x = k;
        x.crt = crt;
        itens << itemDe(x, i + 1);
        vNF += c(k.total);
        if (k.crt == crt && k.grupo) {
            vBC += c(k.vBC);
            vUf += c(k.vUf);
            vCbs += c(k.vCbs);
        }
    }
    const QByteArray xml = assinada(nota(crt, itens));
    const QStringList erros = validarEsquema(xml, m_esquemas + QStringLiteral("/nfe_v4.00.xsd"));
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
    XmlDoc doc = lerXml(xml);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* tot = achar(raiz, "IBSCBSTot");
    QVERIFY(tot);
    if (crt == 1) { // every case kept its own regime: the hand-worked sums hold
        QCOMPARE(texto(tot, "vBCIBSCBS"), decimal(vBC, 2));
        QCOMPARE(texto(achar(tot, "gIBSUF"), "vIBSUF"), decimal(vUf, 2));
        QCOMPARE(texto(achar(tot, "gIBS"), "vIBS"), decimal(vUf, 2));
        QCOMPARE(texto(achar(tot, "gCBS"), "vCBS"), decimal(vCbs, 2));
    }
    QCOMPARE(texto(achar(raiz, "total"), "vNFTot"), decimal(vNF, 2));
    QCOMPARE(texto(achar(raiz, "ICMSTot"), "vNF"), decimal(vNF, 2));

    SefazSimulada sefaz(m_cert.servidorCert, m_cert.servidorChave, m_cert.certificadoLoja,
                        m_esquemas, "TILVAR0TESTE0CSC0123456789ABCDEF", 1);
    // The note is of a fixed day of 2026 (its rates): the state's clock is set to that moment.
    sefaz.setDesvioRelogio(int(QDateTime::currentDateTime().secsTo(nota(crt, itens).emissao)));
    const Certificado certificado = Certificado::carregar(m_cert.pfx, m_cert.senha);
    ClienteSefaz cliente(certificado, m_cert.servidorCert, 10);
    const RespostaSefaz r = cliente.autorizar(sefaz.url(), xml, 1);
    QVERIFY2(r.respondeu, qPrintable(r.erro));
    QVERIFY2(sefaz.erros().isEmpty(), qPrintable(sefaz.erros().join(QLatin1Char('\n'))));
    QCOMPARE(r.cStatFinal(), 100);
}

// The stand-in refuses what the state's rules refuse, each with its code: the note as built is
// changed in one place.
void TestIbsCbs::regrasDoAutorizador_data() {
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("para");
    QTest::addColumn<int>("crt");
    QTest::addColumn<int>("cStat");
    QTest::newRow("regime normal without the group") << "<IBSCBS>" << "" << 3 << 1115;
    QTest::newRow("CBS rate of 2026") << "<pCBS>0.9000</pCBS>" << "<pCBS>0.8000</pCBS>" << 1 << 1037;
    QTest::newRow("IBS-UF rate of 2026") << "<pIBSUF>0.1000</pIBSUF>" << "<pIBSUF>0.0500</pIBSUF>" << 1
                                         << 1026;
    QTest::newRow("IBS-Mun rate of 2026") << "<pIBSMun>0.0000</pIBSMun>"
                                          << "<pIBSMun>0.0500</pIBSMun>" << 1 << 1036;
    QTest::newRow("item's CBS two cents off") << "<vCBS>0.09</vCBS></gCBS>"
                                              << "<vCBS>0.11</vCBS></gCBS>" << 1 << 1069;
    QTest::newRow("item's IBS-UF two cents off") << "<vIBSUF>0.01</vIBSUF></gIBSUF>"
                                                 << "<vIBSUF>0.03</vIBSUF></gIBSUF>" << 1 << 1041;
    QTest::newRow("item's base not the item's value") << "<vBC>10.00</vBC>" << "<vBC>12.00</vBC>"
                                                      << 1 << 999;
    QTest::newRow("vNFTot") << "<vNFTot>10.00</vNFTot>" << "<vNFTot>10.01</vNFTot>" << 1 << 999;
    QTest::newRow("total CBS") << "<vCBS>0.09</vCBS><vCredPres>" << "<vCBS>0.10</vCBS><vCredPres>" << 1
                               << 1091;
    QTest::newRow("total base") << "<vBCIBSCBS>10.00</vBCIBSCBS>" << "<vBCIBSCBS>10.01</vBCIBSCBS>"
                                << 1 << 1076;
    QTest::newRow("totals missing") << "<IBSCBSTot>" << "" << 1 << 1119;
}

void TestIbsCbs::regrasDoAutorizador() {
    QFETCH(QString, de);
    QFETCH(QString, para);
    QFETCH(int, crt);
    QFETCH(int, cStat);
    Caso k = kCasos[0].second;
    k.crt = crt;
    NotaMontada m = montarNFCe(nota(crt, {itemDe(k, 1)}));
    xmlNode* raiz = xmlDocGetRootElement(m.doc.get());
    if (para.isEmpty()) { // drop the element
        xmlNode* e = achar(raiz, de.mid(1, de.size() - 2).toLatin1().constData());
        QVERIFY(e);
        xmlUnlinkNode(e);
        xmlFreeNode(e);
    }
    QByteArray xml = serializar(m.doc.get());
    if (!para.isEmpty()) {
        QVERIFY2(xml.contains(de.toUtf8()), xml.constData());
        xml.replace(de.toUtf8(), para.toUtf8());
    }
    XmlDoc alterado = lerXml(xml);
    const sefaz::Rejeicao r = sefaz::regrasIbsCbs(xmlDocGetRootElement(alterado.get()));
    QCOMPARE(r.cStat, cStat);
}

// A note that needs the group is never built with zero rates (a year without rates).
void TestIbsCbs::semAliquotas() {
    Nota n = nota(1, {itemDe(kCasos[0].second, 1)});
    n.pCbs = n.pIbsUf = n.pIbsMun = Currency();
    QVERIFY_THROWS_EXCEPTION(XmlError, montarNFCe(n));
    n.ibsCbs = false; // a note without the group needs no rates
    const NotaMontada m = montarNFCe(n);
    QVERIFY(!serializar(m.doc.get()).contains("IBSCBS"));
}

void TestIbsCbs::aviso_data() {
    QTest::addColumn<QDate>("hoje");
    QTest::addColumn<QList<int>>("anos");
    QTest::addColumn<bool>("exigido");
    QTest::addColumn<bool>("avisa");
    const QList<int> so2026{2026}, ambos{2026, 2027};
    QTest::newRow("30 November, next year missing") << QDate(2026, 11, 30) << so2026 << true << false;
    QTest::newRow("1 December, next year missing") << QDate(2026, 12, 1) << so2026 << true << true;
    QTest::newRow("31 December, next year missing") << QDate(2026, 12, 31) << so2026 << true << true;
    QTest::newRow("1 December, next year defined") << QDate(2026, 12, 1) << ambos << true << false;
    QTest::newRow("1 December, next year's notes without the group")
        << QDate(2026, 12, 1) << so2026 << false << false;
    QTest::newRow("January, the current year missing is the opening's refusal")
        << QDate(2027, 1, 2) << so2026 << true << false;
}

void TestIbsCbs::aviso() {
    QFETCH(QDate, hoje);
    QFETCH(QList<int>, anos);
    QFETCH(bool, exigido);
    QFETCH(bool, avisa);
    const QString a = avisoAliquotasIbsCbs(hoje, anos, exigido);
    QCOMPARE(!a.isEmpty(), avisa);
    if (avisa)
        QVERIFY2(a.contains(QString::number(hoje.year() + 1)), qPrintable(a));
}

QTEST_GUILESS_MAIN(TestIbsCbs)
#include "tst_IbsCbs.moc"
