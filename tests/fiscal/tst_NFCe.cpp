// The NFC-e's own parts without a database: access key, QR hash, the built and signed note
// (schema, xmlsec1 --verify) and the DANFE read from an nfeProc.
#include "fiscal/Assinador.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/DanfeNFCe.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/FiscalProduto.h"
#include "fiscal/MontadorNFCe.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace nfce;

namespace {

Currency c(const char* t) {
    return Currency::fromDecimalText(QString::fromLatin1(t));
}

Item item(const char* codigo, const char* descricao, const char* un, const char* q, const char* v,
          const char* total) {
    Item i;
    i.codigo = QString::fromLatin1(codigo);
    i.gtin = QStringLiteral("7891000100103");
    i.descricao = QString::fromLatin1(descricao);
    i.unidade = QString::fromLatin1(un);
    i.ncm = QStringLiteral("19052090");
    i.cfop = QStringLiteral("5102");
    i.csosn = QStringLiteral("102");
    i.cst = QStringLiteral("00");
    i.quantidade = c(q);
    i.valorUnitario = c(v);
    i.total = c(total);
    i.impFederal = c("4.2000");
    i.aliquotaIcms = c("18");
    i.aliquotaPis = c("1.65");
    i.aliquotaCofins = c("7.6");
    i.pisCst = 1;
    i.cofinsCst = 1;
    return i;
}

Nota nota(int crt, const QString& cpf) {
    Nota n;
    n.serie = 1;
    n.numero = 1234;
    n.cnf = QStringLiteral("48213907");
    n.ambiente = 2;
    n.emissao = QDateTime(QDate(2026, 3, 10), QTime(14, 30, 0));
    n.cpf = cpf;
    n.emitente = {QStringLiteral("11222333000181"), QStringLiteral("LOJA EXEMPLO LTDA"),
                  QStringLiteral("RUA DAS FLORES"), QStringLiteral("100"), QStringLiteral("CENTRO"),
                  QStringLiteral("3550308"), QStringLiteral("SAO PAULO"), QStringLiteral("SP"),
                  QStringLiteral("01001000"), QStringLiteral("111222333444"), crt};
    n.itens << item("1", "PAO FRANCES", "UN", "2", "3.5", "7")
            << item("3", "QUEIJO MUSSARELA KG", "KG", "0.735", "29.9", "21")   // 21.98 less 0.98
            << item("7", "REFRIGERANTE CX 6", "UN", "6", "4.1666", "25.01"); // 25.00, charged 25.01
    n.pagamentos << Pagamento{QStringLiteral("03"), c("20")} << Pagamento{QStringLiteral("01"), c("40")};
    return n;
}

int xmlsec(const QStringList& args, QByteArray* saida = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"), args);
    p.waitForFinished(30000);
    if (saida)
        *saida = p.readAll();
    return p.exitCode();
}

} // namespace

class TestNFCe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void digito_data();
    void digito();
    void cnf_data();
    void cnf();
    void qrCode();
    void fiscalProduto_data();
    void fiscalProduto();
    void notaAssinada_data();
    void notaAssinada();
    void danfe();
    void contingencia();

private:
    QTemporaryDir m_dir;
    CertificadosTeste m_cert;
    QString m_esquemas;
};

void TestNFCe::initTestCase() {
    m_esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
    QVERIFY2(!m_esquemas.isEmpty(), "schema folder not found (TILVAR_NFE_ESQUEMAS)");
    m_cert = CertificadosTeste::criar(m_dir.filePath(QStringLiteral("cert")));
}

void TestNFCe::digito_data() {
    QTest::addColumn<QString>("chave43");
    QTest::addColumn<int>("dv");
    QTest::newRow("online") << "3526031122233300018165001000001234148213907" << 1;
    QTest::newRow("contingency") << "3526031122233300018165001000001234948213907" << 7;
    QTest::newRow("manual") << "5206043300991100250655012000000780026730161" << 5;
    QTest::newRow("alphanumeric CNPJ") << "35260312ABC34501DE35650010000012341482139072" << 2;
}

void TestNFCe::digito() {
    QFETCH(QString, chave43);
    QFETCH(int, dv);
    QCOMPARE(digitoVerificador(chave43.left(43)), dv);
}

void TestNFCe::cnf_data() {
    QTest::addColumn<QString>("cnf");
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("random") << "48213907" << 1234 << true;
    QTest::newRow("equal to the number") << "00001234" << 1234 << false;
    QTest::newRow("one digit") << "77777777" << 1 << false;
    QTest::newRow("ascending") << "12345678" << 1 << false;
    QTest::newRow("ascending through 0") << "67890123" << 1 << false;
    QTest::newRow("seven digits") << "1234567" << 1 << false;
}

void TestNFCe::cnf() {
    QFETCH(QString, cnf);
    QFETCH(int, numero);
    QFETCH(bool, aceito);
    QCOMPARE(cnfAceito(cnf, numero), aceito);
    QVERIFY(cnfAceito(novoCnf(), 1));
}

void TestNFCe::qrCode() {
    // The fact sheet's own vector (SP homologação, made-up CSC).
    QCOMPARE(parametrosQrCode(QStringLiteral("35260311222333000181650010000012341482139071"), 2, 1,
                              "TILVAR0TESTE0CSC0123456789ABCDEF"),
             QStringLiteral("35260311222333000181650010000012341482139071|2|2|1|"
                            "23247B0694BA8F4D86ADFABB4CF01E0BF8B53F73"));
    // The manual's vector.
    QCOMPARE(parametrosQrCode(QStringLiteral("28170800156225000131650110000151341562040824"), 1, 1,
                              "SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES")
                 .section(QLatin1Char('|'), 4),
             QStringLiteral("DC6AE2C2B9A992BE59679AC365E29922DE6B7511"));
    // Offline form: the fact sheet's vector, and the manual's.
    QCOMPARE(parametrosQrCodeOffline(QStringLiteral("35260311222333000181650010000012349482139077"),
                                     2, QStringLiteral("10"), QStringLiteral("28.00"),
                                     QStringLiteral("e8MmR4I/pjMLm9fVS2yOaTsT4yU="), 1,
                                     "TILVAR0TESTE0CSC0123456789ABCDEF"),
             QStringLiteral("35260311222333000181650010000012349482139077|2|2|10|28.00|"
                            "65384d6d5234492f706a4d4c6d3966565332794f615473543479553d|1|"
                            "7FDA6164E3B07372D03CBBE4FEE71B13F58D8EA7"));
    QCOMPARE(parametrosQrCodeOffline(QStringLiteral("28170800156225000131650110000151349562040824"),
                                     1, QStringLiteral("02"), QStringLiteral("60.90"),
                                     QStringLiteral("yzGYhUx1/XYYzksWB+fPR3Qc50c="), 1,
                                     "SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES")
                 .section(QLatin1Char('|'), 7),
             QStringLiteral("4615A93BB0D7C4E780F8D30EE77EDD5BA55C7D66"));
}

void TestNFCe::fiscalProduto_data() {
    QTest::addColumn<QString>("ncm");
    QTest::addColumn<int>("cfop");
    QTest::addColumn<QString>("csosn");
    QTest::addColumn<QString>("cst");
    QTest::addColumn<QString>("cest");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("complete") << "19052090" << 5102 << "102" << "00" << "" << "";
    QTest::newRow("all empty") << "" << 0 << "" << "" << "" << "";
    QTest::newRow("NCM of 7 digits") << "1905209" << 5102 << "" << "" << "" << "O NCM deve ter 8 dígitos.";
    QTest::newRow("NCM with letters") << "1905209A" << 0 << "" << "" << "" << "O NCM deve ter 8 dígitos.";
    QTest::newRow("CFOP of 3 digits") << "" << 510 << "" << "" << "" << "O CFOP deve ter 4 dígitos.";
    QTest::newRow("CSOSN 101") << "" << 0 << "101" << "" << ""
                               << "CSOSN não aceito em NFC-e (use 102, 103, 300, 400 ou 500).";
    QTest::newRow("CST 10") << "" << 0 << "" << "10" << ""
                            << "CST de ICMS não aceito em NFC-e (use 00, 20, 40, 41 ou 60).";
    QTest::newRow("CST 20") << "" << 0 << "" << "20" << "" << "";
    QTest::newRow("CFOP 5949, not an NFC-e's")
        << "" << 5949 << "" << "" << ""
        << "CFOP não aceito em NFC-e (use 5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910 ou 5933).";
    QTest::newRow("CFOP 6102, interstate")
        << "" << 6102 << "" << "" << ""
        << "CFOP não aceito em NFC-e (use 5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910 ou 5933).";
    QTest::newRow("CFOP 5910 (NT 2024.001)") << "" << 5910 << "" << "" << "" << "";
    QTest::newRow("CEST of 6 digits") << "" << 0 << "" << "" << "123456" << "O CEST deve ter 7 dígitos.";
}

void TestNFCe::fiscalProduto() {
    QFETCH(QString, ncm);
    QFETCH(int, cfop);
    QFETCH(QString, csosn);
    QFETCH(QString, cst);
    QFETCH(QString, cest);
    QFETCH(QString, motivo);
    QCOMPARE(motivoFiscalProduto(ncm, cfop, csosn, cst, cest), motivo);
}

void TestNFCe::notaAssinada_data() {
    QTest::addColumn<int>("crt");
    QTest::addColumn<QString>("cpf");
    QTest::newRow("Simples Nacional, CPF na nota") << 1 << "12345678909";
    QTest::newRow("regime normal, consumer not identified") << 3 << "";
}

void TestNFCe::notaAssinada() {
    QFETCH(int, crt);
    QFETCH(QString, cpf);
    const Certificado cert = Certificado::carregar(m_cert.pfx, m_cert.senha);
    NotaMontada m = montarNFCe(nota(crt, cpf));
    QCOMPARE(m.chave, QStringLiteral("35260311222333000181650010000012341482139071"));
    QCOMPARE(decimal(m.valorTotal, 2), QStringLiteral("53.01"));
    acrescentarQrCode(m.doc.get(),
                      urlQrCode(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
                                parametrosQrCode(m.chave, 2, 1, "TILVAR0TESTE0CSC0123456789ABCDEF")),
                      QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
    assinar(m.doc.get(), cert);
    const QByteArray xml = serializar(m.doc.get());
    QVERIFY2(!xml.contains(">\n") && !xml.contains("> <"), xml.left(200).constData());

    const QStringList erros = validarEsquema(xml, m_esquemas + QStringLiteral("/nfe_v4.00.xsd"));
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
    // The totals the state checks: vNF = vProd - vDesc + vOutro; change = paid - vNF.
    QVERIFY(xml.contains("<vProd>53.98</vProd><vFrete>"));
    QVERIFY(xml.contains("<vDesc>0.98</vDesc><vII>"));
    QVERIFY(xml.contains("<vOutro>0.01</vOutro><vNF>53.01</vNF>"));
    QVERIFY(xml.contains("<vTroco>6.99</vTroco>"));
    QVERIFY(xml.contains("<card><tpIntegra>2</tpIntegra></card>"));
    QCOMPARE(xml.contains("<CPF>12345678909</CPF>"), !cpf.isEmpty());
    QVERIFY(xml.contains(crt == 3 ? "<ICMS00>" : "<ICMSSN102>"));

    const QString arquivo = m_dir.filePath(QStringLiteral("nota%1.xml").arg(crt));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QByteArray saida;
    QCOMPARE(xmlsec({"--verify", "--trusted-pem", m_cert.certificadoLoja, "--id-attr:Id", "infNFe",
                     arquivo},
                    &saida),
             0);
    // One changed amount breaks it.
    QByteArray adulterado = xml;
    adulterado.replace("<vNF>53.01</vNF>", "<vNF>43.01</vNF>");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(adulterado);
    f.close();
    QVERIFY(xmlsec({"--verify", "--insecure", "--id-attr:Id", "infNFe", arquivo}) != 0);
}

void TestNFCe::danfe() {
    const Certificado cert = Certificado::carregar(m_cert.pfx, m_cert.senha);
    NotaMontada m = montarNFCe(nota(1, QStringLiteral("12345678909")));
    const QString qr = urlQrCode(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
                                 parametrosQrCode(m.chave, 2, 1, "TILVAR0TESTE0CSC0123456789ABCDEF"));
    acrescentarQrCode(m.doc.get(), qr, QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
    assinar(m.doc.get(), cert);
    const QByteArray prot =
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T</verAplic><chNFe>" +
        m.chave.toLatin1() +
        "</chNFe><dhRecbto>2026-03-10T14:30:02-03:00</dhRecbto><nProt>135260000000001</nProt>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
    const QByteArray proc = montarNfeProc(serializar(m.doc.get()), prot);
    const QStringList erros = validarEsquema(proc, m_esquemas + QStringLiteral("/procNFe_v4.00.xsd"));
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));

    const QStringList l = danfeLinhas(proc, true);
    const QString t = l.join(QLatin1Char('\n'));
    QVERIFY(t.contains(QStringLiteral("3526 0311 2223 3300 0181 6500 1000 0012 3414 8213 9071")));
    QVERIFY(l.contains(QStringLiteral("<qrcode>") + qr + QStringLiteral("</qrcode>")));
    QVERIFY(t.contains(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL")));
    QVERIFY(t.contains(QStringLiteral("CONSUMIDOR CPF: 123.456.789-09")));
    QVERIFY(t.contains(QStringLiteral("Protocolo de autorização: 135260000000001")));
    QVERIFY(t.contains(QStringLiteral("SEGUNDA VIA")));
    QVERIFY(t.contains(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica")));
    auto linhaCom = [&](const QString& inicio) {
        for (const QString& s : l)
            if (s.startsWith(inicio))
                return s;
        return QString();
    };
    QCOMPARE(linhaCom(QStringLiteral("Qtde. total de itens")).right(1), QStringLiteral("3"));
    QVERIFY(linhaCom(QStringLiteral("<n>Valor a pagar R$")).contains(QStringLiteral("53,01")));
    QVERIFY(linhaCom(QStringLiteral("Troco R$")).endsWith(QStringLiteral("6,99")));
    QVERIFY(linhaCom(QStringLiteral("Cartão de Crédito")).endsWith(QStringLiteral("20,00")));
    for (const QString& s : l)
        if (!s.contains(QLatin1Char('<')))
            QVERIFY2(s.size() <= 48, qPrintable(s));
}

// A note issued offline: tpEmis 9 in the key and the note, dhCont and xJust, the offline QR code
// made from the signature's digest after signing; valid against the schema, signature intact;
// its DANFE says it is pending and prints no protocol.
void TestNFCe::contingencia() {
    const Certificado cert = Certificado::carregar(m_cert.pfx, m_cert.senha);
    Nota n = nota(1, QString());
    n.tpEmis = 9;
    n.dhCont = QDateTime(QDate(2026, 3, 10), QTime(14, 25, 0));
    QVERIFY_THROWS_EXCEPTION(XmlError, montarNFCe(n)); // no justification
    n.xJust = QStringLiteral("SEM CONEXAO COM A SEFAZ - FALHA NO LINK DE INTERNET");
    NotaMontada m = montarNFCe(n);
    QCOMPARE(m.chave.mid(34, 1), QStringLiteral("9"));
    assinar(m.doc.get(), cert);
    const QString dados = dadosQrCodeOffline(m.doc.get());
    const QString digest = digestValue(m.doc.get());
    QCOMPARE(dados, QStringLiteral("10|53.01|") + QString::fromLatin1(digest.toLatin1().toHex()));
    const QByteArray csc = "TILVAR0TESTE0CSC0123456789ABCDEF";
    const QString qr =
        urlQrCode(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
                  parametrosQrCodeOffline(m.chave, 2, QStringLiteral("10"), QStringLiteral("53.01"),
                                          digest, 1, csc));
    acrescentarQrCode(m.doc.get(), qr,
                      QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
    const QByteArray xml = serializar(m.doc.get());
    QVERIFY(xml.contains("<tpEmis>9</tpEmis>"));
    QVERIFY(xml.contains("</verProc><dhCont>2026-03-10T14:25:00"));
    QVERIFY(xml.contains(
        ":00</dhCont><xJust>SEM CONEXAO COM A SEFAZ - FALHA NO LINK DE INTERNET</xJust></ide>"));
    const QStringList erros = validarEsquema(xml, m_esquemas + QStringLiteral("/nfe_v4.00.xsd"));
    QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
    const QString arquivo = m_dir.filePath(QStringLiteral("contingencia.xml"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QCOMPARE(xmlsec({"--verify", "--trusted-pem", m_cert.certificadoLoja, "--id-attr:Id", "infNFe",
                     arquivo}),
             0);

    const QStringList l = danfeLinhas(xml);
    const QString t = l.join(QLatin1Char('\n'));
    QCOMPARE(t.count(QStringLiteral("EMITIDA EM CONTINGÊNCIA")),
             2); // below the header and the number
    QCOMPARE(t.count(QStringLiteral("Pendente de autorização")), 2);
    QVERIFY(!t.contains(QStringLiteral("Protocolo")));
    QVERIFY(l.contains(QStringLiteral("<qrcode>") + qr + QStringLiteral("</qrcode>")));
}

QTEST_GUILESS_MAIN(TestNFCe)
#include "tst_NFCe.moc"
