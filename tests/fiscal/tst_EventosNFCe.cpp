// What happens to a note after it is issued, without a database: the cancellation and
// substitution events and the voiding of numbers, built, signed (xmlsec1 --verify) and valid
// against their schemas; then sent to the stand-in over HTTPS (client certificate) and stored as
// procEventoNFe / ProcInutNFe, valid against theirs, with the stand-in's refusals.
#include "fiscal/Assinador.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/EventoNFCe.h"
#include "fiscal/MontadorNFCe.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"
#include "sefaz/SefazSimulada.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace nfce;

namespace {

const QByteArray kCsc = "TILVAR0TESTE0CSC0123456789ABCDEF";
const QString kCnpj = QStringLiteral("11222333000181");
const QString kJust = QStringLiteral("Cliente desistiu da compra no caixa");

Currency c(const char* t) {
    return Currency::fromDecimalText(QString::fromLatin1(t));
}

Nota nota(int numero) {
    Nota n;
    n.serie = 1;
    n.numero = numero;
    n.cnf = QStringLiteral("48213907");
    n.ambiente = 2;
    n.emissao = QDateTime::currentDateTime();
    n.emitente = {kCnpj,
                  QStringLiteral("LOJA EXEMPLO LTDA"),
                  QStringLiteral("RUA DAS FLORES"),
                  QStringLiteral("100"),
                  QStringLiteral("CENTRO"),
                  QStringLiteral("3550308"),
                  QStringLiteral("SAO PAULO"),
                  QStringLiteral("SP"),
                  QStringLiteral("01001000"),
                  QStringLiteral("111222333444"),
                  1};
    Item i;
    i.codigo = QStringLiteral("1");
    i.descricao = QStringLiteral("PAO FRANCES");
    i.unidade = QStringLiteral("UN");
    i.ncm = QStringLiteral("19052090");
    i.cfop = QStringLiteral("5102");
    i.csosn = QStringLiteral("102");
    i.quantidade = c("2");
    i.valorUnitario = c("3.5");
    i.total = c("7");
    n.itens << i;
    n.pagamentos << Pagamento{QStringLiteral("01"), c("7")};
    return n;
}

Evento evento(int tipo, const QString& chave, const QString& protocolo) {
    Evento e;
    e.tipo = tipo;
    e.chave = chave;
    e.cnpj = kCnpj;
    e.momento = QDateTime::currentDateTime();
    e.protocolo = protocolo;
    e.justificativa = kJust;
    e.chaveSubstituta = QStringLiteral("35261211222333000181650010000000029482139079");
    e.versaoAplicativo = QStringLiteral("TILVAR 1.0");
    return e;
}

Inutilizacao inutilizacao(int inicio, int fim) {
    Inutilizacao i;
    i.cUF = 35;
    i.ano = 26;
    i.cnpj = kCnpj;
    i.serie = 1;
    i.inicio = inicio;
    i.fim = fim;
    i.justificativa = QStringLiteral("Numeros pulados por falha no sistema");
    return i;
}

} // namespace

class TestEventosNFCe : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    CertificadosTeste m_cert;
    QString m_esquemas;
    std::optional<Certificado> m_certificado;

    QString esquema(const char* nome) const {
        return m_esquemas + QLatin1Char('/') + QLatin1String(nome);
    }

    // xmlsec1's verdict on a signed document, with the shop's certificate as the trusted one.
    int verificar(const QByteArray& xml, const char* elemento) {
        const QString arquivo = m_dir.filePath(QStringLiteral("assinado.xml"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(xml);
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xmlsec1"),
                {"--verify", "--trusted-pem", m_cert.certificadoLoja, "--id-attr:Id",
                 QString::fromLatin1(elemento), arquivo});
        p.waitForFinished(30000);
        return p.exitCode();
    }

    QByteArray assinado(XmlDoc doc, const char* elemento) {
        assinar(doc.get(), *m_certificado, elemento);
        return serializar(doc.get());
    }

private slots:
    void initTestCase() {
        m_esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
        QVERIFY2(!m_esquemas.isEmpty(), "schema folder not found (TILVAR_NFE_ESQUEMAS)");
        m_cert = CertificadosTeste::criar(m_dir.filePath(QStringLiteral("cert")));
        m_certificado = Certificado::carregar(m_cert.pfx, m_cert.senha);
    }

    void eventoAssinado_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("xsd");
        QTest::newRow("cancellation") << kEventoCancelamento << "envEventoCancNFe_v1.00.xsd";
        QTest::newRow("cancellation by substitution")
            << kEventoSubstituicao << "envEventoCancSubst_v1.00.xsd";
    }

    void eventoAssinado() {
        QFETCH(int, tipo);
        QFETCH(QString, xsd);
        const QString chave = QStringLiteral("35261211222333000181650010000000011482139070");
        const QByteArray xml = assinado(
            montarEvento(evento(tipo, chave, QStringLiteral("135260000000001"))), "infEvento");
        QVERIFY2(!xml.contains(">\n") && !xml.contains("> <"), xml.constData());
        QVERIFY(xml.contains("Id=\"ID" + QByteArray::number(tipo) + chave.toLatin1() + "01\""));
        const QByteArray env = montarEnvEvento(xml, 7);
        const QStringList erros = validarEsquema(env, m_esquemas + QLatin1Char('/') + xsd);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n')) + "\n" + env));
        QCOMPARE(verificar(env, "infEvento"), 0);
        QByteArray adulterado = env;
        adulterado.replace(kJust.toUtf8(), "Cliente desistiu da compra no caixa 2");
        QVERIFY(verificar(adulterado, "infEvento") != 0);
    }

    void recusas_data() {
        QTest::addColumn<QString>("justificativa");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("14 characters after trimming")
            << "  Erro  de  venda  "
            << "135260000000001"
            << "A justificativa deve ter pelo menos 15 caracteres.";
        QTest::newRow("256 characters") << QString(256, QLatin1Char('x')) << "135260000000001"
                                        << "A justificativa deve ter no máximo 255 caracteres.";
        QTest::newRow("outside Latin-1")
            << "Cliente desistiu \u2014 troca"
            << "135260000000001"
            << "A justificativa tem um caractere não aceito pela SEFAZ: \u2014";
        QTest::newRow("no protocol") << kJust << ""
                                     << "A NFC-e não tem protocolo de autorização.";
    }

    void recusas() {
        QFETCH(QString, justificativa);
        QFETCH(QString, protocolo);
        QFETCH(QString, motivo);
        Evento e =
            evento(kEventoCancelamento,
                   QStringLiteral("35261211222333000181650010000000011482139070"), protocolo);
        e.justificativa = justificativa;
        try {
            montarEvento(e);
            QFAIL("built");
        } catch (const XmlError& x) {
            QCOMPARE(QString::fromUtf8(x.what()), motivo);
        }
        // 255 characters pass, control characters and runs of blanks count as one blank.
        QCOMPARE(motivoJustificativa(QString(255, QLatin1Char('x'))), QString());
        QCOMPARE(justificativaLimpa(QStringLiteral(" Erro\tde   venda\n")),
                 QStringLiteral("Erro de venda"));
    }

    void inutilizacaoAssinada() {
        Inutilizacao i = inutilizacao(1235, 1237);
        QCOMPARE(idInutilizacao(i), QStringLiteral("ID35261122233300018165001000001235000001237"));
        const QByteArray xml = assinado(montarInutilizacao(i), "infInut");
        const QStringList erros = validarEsquema(xml, esquema("inutNFe_v4.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n')) + "\n" + xml));
        QCOMPARE(verificar(xml, "infInut"), 0);
        i.fim = 1234;
        QVERIFY_THROWS_EXCEPTION(XmlError, montarInutilizacao(i));
    }

    // Over HTTPS: a note authorised, then cancelled (135) once (573 after), a substitute's
    // event, and voidings: a free range (102, then 563 for an overlap), a range holding the
    // authorised number (241). What is stored is valid against its schema.
    void naSimulada() {
        SefazSimulada sefaz(m_cert.servidorCert, m_cert.servidorChave, m_cert.certificadoLoja,
                            m_esquemas, kCsc, 1);
        QVERIFY(sefaz.porta() != 0);
        const QString base = QStringLiteral("https://127.0.0.1:%1/ws/").arg(sefaz.porta());
        ClienteSefaz cliente(*m_certificado, m_cert.servidorCert, 10);

        auto autorizar = [&](int numero) {
            NotaMontada m = montarNFCe(nota(numero));
            acrescentarQrCode(
                m.doc.get(),
                urlQrCode(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
                          parametrosQrCode(m.chave, 2, 1, kCsc)),
                QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
            assinar(m.doc.get(), *m_certificado);
            const RespostaSefaz r = cliente.autorizar(base + QStringLiteral("NFeAutorizacao4.asmx"),
                                                      serializar(m.doc.get()), 1);
            return std::pair{m.chave, r.protocolo};
        };
        const auto [chave, protocolo] = autorizar(10);
        QVERIFY2(!protocolo.isEmpty(), qPrintable(sefaz.erros().join(QLatin1Char('\n'))));
        const QString urlEvento = base + QStringLiteral("NFeRecepcaoEvento4.asmx");

        const QByteArray ev =
            assinado(montarEvento(evento(kEventoCancelamento, chave, protocolo)), "infEvento");
        RespostaEvento r = cliente.enviarEvento(urlEvento, ev, 1);
        QVERIFY2(r.respondeu, qPrintable(r.erro));
        QCOMPARE(r.cStat, 128);
        QCOMPARE(r.cStatEvento, 135);
        QVERIFY(!r.protocolo.isEmpty());
        QVERIFY(qAbs(r.registro.secsTo(QDateTime::currentDateTime())) < 3600);
        const QByteArray proc = montarProcEvento(ev, r.retorno);
        QStringList erros = validarEsquema(proc, esquema("procEventoCancNFe_v1.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n')) + "\n" + proc));
        QCOMPARE(verificar(proc, "infEvento"), 0);
        QCOMPARE(sefaz.canceladas(), QStringList{chave});

        r = cliente.enviarEvento(urlEvento, ev, 2);
        QCOMPARE(r.cStatEvento, 573);

        // The substitute must be known; the substituted note is then cancelled.
        const auto [normal, protNormal] = autorizar(11);
        const auto [contingencia, protCont] = autorizar(12);
        Evento s = evento(kEventoSubstituicao, normal, protNormal);
        s.chaveSubstituta = contingencia;
        const QByteArray evs = assinado(montarEvento(s), "infEvento");
        r = cliente.enviarEvento(urlEvento, evs, 3);
        QCOMPARE(r.cStatEvento, 135);
        erros = validarEsquema(montarProcEvento(evs, r.retorno),
                               esquema("procEventoCancSubst_v1.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));

        const QString urlInut = base + QStringLiteral("NFeInutilizacao4.asmx");
        Inutilizacao livre = inutilizacao(1, 9);
        livre.ano = QDate::currentDate().year();
        const QByteArray in = assinado(montarInutilizacao(livre), "infInut");
        r = cliente.inutilizar(urlInut, in);
        QVERIFY2(r.respondeu, qPrintable(r.erro));
        QCOMPARE(r.cStat, 102);
        QVERIFY(!r.protocolo.isEmpty());
        const QByteArray procInut = montarProcInutilizacao(in, r.retorno);
        erros = validarEsquema(procInut, esquema("procInutNFe_v4.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n')) + "\n" + procInut));
        QCOMPARE(verificar(procInut, "infInut"), 0);

        QCOMPARE(
            cliente.inutilizar(urlInut, assinado(montarInutilizacao(inutilizacao(9, 9)), "infInut"))
                .cStat,
            563);
        QCOMPARE(
            cliente
                .inutilizar(urlInut, assinado(montarInutilizacao(inutilizacao(10, 10)), "infInut"))
                .cStat,
            241);
        QVERIFY2(sefaz.erros().isEmpty(), qPrintable(sefaz.erros().join(QLatin1Char('\n'))));
        QCOMPARE(sefaz.inutilizadas().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEventosNFCe)
#include "tst_EventosNFCe.moc"
