// The technical responsible's group (infRespTec) in the built note, the CSRT hash, and the
// table of the states' addresses, without a database.
#include "fiscal/Assinador.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/ResponsavelTecnico.h"
#include "platform/AppConfig.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace nfce;

namespace {

const QByteArray kCsrt = "TILVAR0CSRT0TESTE0123456789ABCDEF01";

Nota notaDe(const QString& uf, const QString& municipio, int tpEmis) {
    Nota n;
    n.serie = 3;
    n.numero = 77;
    n.cnf = QStringLiteral("48213907");
    n.tpEmis = tpEmis;
    n.ambiente = 2;
    n.emissao = QDateTime(QDate(2026, 12, 14), QTime(10, 5, 0));
    if (tpEmis == 9) {
        n.dhCont = n.emissao.addSecs(-600);
        n.xJust = QStringLiteral("SEM CONEXAO COM A SEFAZ");
    }
    n.emitente = {QStringLiteral("11222333000181"), QStringLiteral("LOJA EXEMPLO LTDA"),
                  QStringLiteral("RUA DAS FLORES"), QStringLiteral("100"), QStringLiteral("CENTRO"),
                  municipio, QStringLiteral("CIDADE"), uf, QStringLiteral("80010000"),
                  QStringLiteral("9012345678"), 1};
    Item i;
    i.codigo = QStringLiteral("1");
    i.gtin = QStringLiteral("7891000100103");
    i.descricao = QStringLiteral("PAO FRANCES");
    i.unidade = QStringLiteral("UN");
    i.ncm = QStringLiteral("19052090");
    i.cfop = QStringLiteral("5102");
    i.csosn = QStringLiteral("102");
    i.quantidade = Currency::fromDecimalText(QStringLiteral("2"));
    i.valorUnitario = Currency::fromDecimalText(QStringLiteral("3.5"));
    i.total = Currency::fromDecimalText(QStringLiteral("7"));
    i.impFederal = Currency::fromDecimalText(QStringLiteral("4.2"));
    n.itens << i;
    n.pagamentos << Pagamento{QStringLiteral("01"), Currency::fromDecimalText(QStringLiteral("10"))};
    return n;
}

ResponsavelTecnico responsavel(const Nota& n, bool comCsrt) {
    ResponsavelTecnico r{QStringLiteral("99887766000105"), QStringLiteral("SUPORTE TILVAR"),
                         QStringLiteral("suporte@example.com"), QStringLiteral("1140040000"),
                         {}, {}, {}};
    if (comCsrt) {
        r.chave = chaveDaNota(n);
        r.idCsrt = QStringLiteral("01");
        r.hashCsrt = hashCsrt(kCsrt, r.chave);
    }
    return r;
}

// The local names of infNFe's child elements, in order.
QStringList filhos(xmlDoc* doc) {
    QStringList nomes;
    for (xmlNode* c = achar(xmlDocGetRootElement(doc), "infNFe")->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            nomes << QString::fromUtf8(reinterpret_cast<const char*>(c->name));
    return nomes;
}

} // namespace

class TestRespTec : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    CertificadosTeste m_cert;
    QString m_esquemas;

private slots:
    void initTestCase() {
        m_esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
        QVERIFY2(!m_esquemas.isEmpty(), "schema folder not found (TILVAR_NFE_ESQUEMAS)");
        m_cert = CertificadosTeste::criar(m_dir.filePath(QStringLiteral("cert")));
    }

    // The technical note's own example (NT 2018.005).
    void hashDoCsrt() {
        QCOMPARE(hashCsrt("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO",
                          QStringLiteral("41180678393592000146558900000006041028190697")),
                 QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    }

    void chaveDaNotaIgualAoMontador_data() {
        QTest::addColumn<int>("tpEmis");
        QTest::newRow("online") << 1;
        QTest::newRow("contingency") << 9;
    }
    void chaveDaNotaIgualAoMontador() {
        QFETCH(int, tpEmis);
        const Nota n = notaDe(QStringLiteral("PR"), QStringLiteral("4106902"), tpEmis);
        QCOMPARE(chaveDaNota(n), montarNFCe(n).chave);
    }

    // The group sits after infAdic (last in what this builder emits), the note stays valid
    // against the schema once signed, and idCSRT/hashCSRT appear only with a CSRT.
    void grupoNaNotaAssinada_data() {
        QTest::addColumn<bool>("responsavel");
        QTest::addColumn<bool>("comCsrt");
        QTest::newRow("responsible with CSRT") << true << true;
        QTest::newRow("responsible without CSRT") << true << false;
        QTest::newRow("no responsible") << false << false;
    }
    void grupoNaNotaAssinada() {
        QFETCH(bool, responsavel);
        QFETCH(bool, comCsrt);
        Nota n = notaDe(QStringLiteral("PR"), QStringLiteral("4106902"), 1);
        if (responsavel)
            n.respTec = ::responsavel(n, comCsrt);
        NotaMontada m = montarNFCe(n);
        acrescentarQrCode(m.doc.get(),
                          urlQrCode(QStringLiteral("http://www.fazenda.pr.gov.br/nfce/qrcode"),
                                    parametrosQrCode(m.chave, 2, 1, "TILVAR0TESTE0CSC0123456789ABCDEF")),
                          QStringLiteral("http://www.fazenda.pr.gov.br/nfce/consulta"));
        assinar(m.doc.get(), Certificado::carregar(m_cert.pfx, m_cert.senha));
        const QByteArray xml = serializar(m.doc.get());
        const QStringList erros = validarEsquema(xml, m_esquemas + QStringLiteral("/nfe_v4.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));

        const QStringList ordem = filhos(m.doc.get());
        QCOMPARE(ordem.contains(QStringLiteral("infRespTec")), responsavel);
        if (!responsavel)
            return;
        QCOMPARE(ordem.mid(ordem.size() - 2),
                 (QStringList{QStringLiteral("infAdic"), QStringLiteral("infRespTec")}));
        const QByteArray esperado =
            "<infRespTec><CNPJ>99887766000105</CNPJ><xContato>SUPORTE TILVAR</xContato>"
            "<email>suporte@example.com</email><fone>1140040000</fone>" +
            (comCsrt ? "<idCSRT>01</idCSRT><hashCSRT>" +
                           hashCsrt(kCsrt, m.chave).toLatin1() + "</hashCSRT>"
                     : QByteArray()) +
            "</infRespTec></infNFe>";
        QVERIFY2(xml.contains(esperado), xml.mid(xml.indexOf("<infAdic>")).left(400).constData());
    }

    // Before infSolicNFF when a note carries one (the schema's order).
    void antesDeInfSolicNFF() {
        Nota n = notaDe(QStringLiteral("PR"), QStringLiteral("4106902"), 1);
        NotaMontada m = montarNFCe(n);
        xmlNode* inf = achar(xmlDocGetRootElement(m.doc.get()), "infNFe");
        filho(filho(inf, "infSolicNFF"), "xSolic", QStringLiteral("SOLICITACAO"));
        acrescentarRespTec(inf, responsavel(n, true), m.chave);
        const QStringList ordem = filhos(m.doc.get());
        QCOMPARE(ordem.mid(ordem.size() - 2),
                 (QStringList{QStringLiteral("infRespTec"), QStringLiteral("infSolicNFF")}));
    }

    // A hash made over another key would be refused by the state (975): the builder stops.
    void hashDeOutraChave() {
        Nota n = notaDe(QStringLiteral("PR"), QStringLiteral("4106902"), 1);
        n.respTec = responsavel(n, true);
        n.numero += 1; // the note's key changed after the hash was made
        QVERIFY_THROWS_EXCEPTION(XmlError, montarNFCe(n));
    }

    // The table: the state's own authoriser or SVRS, both environments, and [Fiscal] Url* over it.
    void enderecos_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<int>("ambiente");
        QTest::addColumn<QString>("autorizacao");
        QTest::addColumn<QString>("qrCode");
        QTest::addColumn<QString>("urlChave");
        QTest::newRow("SP own, homologação")
            << "SP" << 2 << "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"
            << "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"
            << "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
        QTest::newRow("RS own, produção")
            << "RS" << 1 << "https://nfce.sefazrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx" << "www.sefaz.rs.gov.br/nfce/consulta";
        QTest::newRow("AM own, homologação")
            << "AM" << 2 << "https://homnfce.sefaz.am.gov.br/nfce-services/services/NfeAutorizacao4"
            << "https://sistemas.sefaz.am.gov.br/nfceweb-hom/consultarNFCe.jsp"
            << "www.sefaz.am.gov.br/nfce/consulta";
        QTest::newRow("PR own, produção")
            << "PR" << 1 << "https://nfce.sefa.pr.gov.br/nfce/NFeAutorizacao4"
            << "http://www.fazenda.pr.gov.br/nfce/qrcode" << "http://www.fazenda.pr.gov.br/nfce/consulta";
        QTest::newRow("AL by SVRS, produção")
            << "AL" << 1 << "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp"
            << "www.sefaz.al.gov.br/nfce/consulta";
        QTest::newRow("BA by SVRS, homologação, lower case")
            << "ba" << 2
            << "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx"
            << "http://hinternet.sefaz.ba.gov.br/nfce/consulta";
        QTest::newRow("SC: QR code address not known")
            << "SC" << 1 << "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "" << "https://sat.sef.sc.gov.br/nfce/consulta";
        QTest::newRow("unknown UF") << "XX" << 1 << "" << "" << "";
    }
    void enderecos() {
        QFETCH(QString, uf);
        QFETCH(int, ambiente);
        QFETCH(QString, autorizacao);
        QFETCH(QString, qrCode);
        QFETCH(QString, urlChave);
        AppConfig config;
        const Enderecos e = nfce::enderecos(uf, ambiente, config);
        QCOMPARE(e.autorizacao, autorizacao);
        QCOMPARE(e.qrCode, qrCode);
        QCOMPARE(e.urlChave, urlChave);
        // The five services share the authoriser's host.
        const QString host = QUrl(autorizacao).host();
        for (const QString& s : {e.consultaProtocolo, e.statusServico, e.evento, e.inutilizacao})
            QCOMPARE(QUrl(s).host(), host);
        // [Fiscal] Url* wins over the table, one address at a time.
        config.fiscal.urlQrCode = QStringLiteral("https://qr.example/qrcode");
        const Enderecos f = nfce::enderecos(uf, ambiente, config);
        QCOMPARE(f.qrCode, QStringLiteral("https://qr.example/qrcode"));
        QCOMPARE(f.autorizacao, autorizacao);
    }

    // Every state and environment has its services; the consumer's addresses fit the schema
    // (urlChave 21 to 85 characters, QR code base an http(s) address).
    void todosOsEstados() {
        const AppConfig config;
        for (const QString& uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG",
                                  "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR",
                                  "RS", "SC", "SE", "SP", "TO"})
            for (int ambiente : {1, 2}) {
                const Enderecos e = nfce::enderecos(uf, ambiente, config);
                for (const auto& [servico, url] : listaEnderecos(e)) {
                    if (uf == QLatin1String("SC") && servico == QLatin1String("QRCode"))
                        continue;
                    QVERIFY2(!url.isEmpty(), qPrintable(uf + QLatin1Char(' ') + servico));
                }
                QVERIFY2(e.urlChave.size() >= 21 && e.urlChave.size() <= 85, qPrintable(uf));
                QVERIFY2(e.qrCode.isEmpty() || e.qrCode.startsWith(QLatin1String("http")),
                         qPrintable(uf));
                QVERIFY(e.autorizacao.startsWith(QLatin1String("https://")));
            }
    }
};

QTEST_GUILESS_MAIN(TestRespTec)
#include "tst_RespTec.moc"
