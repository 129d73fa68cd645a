// NFC-e at the till against the state's stand-in (HTTPS on loopback with the shop's client
// certificate, schema, signature and QR checks): each finished sale gets an authorised note whose
// totals equal the sale's, stored as an nfeProc valid against its schema, and its DANFE printed
// (key in groups of four, QR code with the right address, totals); a rejection is told without
// holding the till up; a product the note cannot carry is refused at ring-up; F9 prints the
// DANFE again as a second copy.
#include "controllers/UCaixaController.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/Xml.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "registries/UConfiguracaoFiscal.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"
#include "sefaz/SefazSimulada.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

const QString kLivre = QStringLiteral("Caixa Livre");
const QString kCaixa12 = QStringLiteral("7894900011517");  // box of 12 at 2,50 a unit: 30,00
const QString kBiscoito = QStringLiteral("7891000053508"); // 4,00
const QString kSemNcm = QStringLiteral("7896000000019");   // a product without NCM
const QByteArray kCsc = "TILVAR0TESTE0CSC0123456789ABCDEF";

QString valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

// A price label of the default layout ("2", 4-digit scale code, price in centavos).
QString etiqueta(int codigo, int centavos) {
    const QString d = QStringLiteral("2%1%2").arg(codigo, 4, 10, QLatin1Char('0')).arg(centavos, 7, 10, QLatin1Char('0'));
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += d.at(i).digitValue() * (i % 2 ? 3 : 1);
    return d + QString::number((10 - soma % 10) % 10);
}

} // namespace

class TestNFCeCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    QTemporaryDir dir;
    QString captura;
    QString esquemas;
    CertificadosTeste cert;
    std::unique_ptr<SefazSimulada> sefaz;

    void tecla(Qt::Key k) { QTest::keyClick(alvo(frm), k); }

    QByteArray lerCaptura() const {
        QFile f(captura);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Rings the codes up (a multiplier before each code when given) and pays with `passos`,
    // receipt asked for. Returns the sale's number, 0 when something went wrong.
    int vender(const QStringList& codigos, int multiplicador, const QStringList& passos) {
        tecla(Qt::Key_F2);
        if (frm->PnPesquisar->text() == kLivre)
            return 0;
        for (const QString& codigo : codigos) {
            if (multiplicador > 0) {
                dlg.queueInput(QString::number(multiplicador));
                tecla(Qt::Key_F12);
            }
            QTest::keyClicks(frm->EdtCodBarras, codigo);
            QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        }
        const int pedido = frm->EdtCodigo->text().toInt();
        dlg.queueAsk(Button::Yes);
        Modais modais({pagar(passos)});
        tecla(Qt::Key_F7);
        return modais.pendentes() == 0 ? pedido : 0;
    }

private slots:
    void initTestCase() {
        esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
        QVERIFY2(!esquemas.isEmpty(), "schema folder not found (TILVAR_NFE_ESQUEMAS)");
        cert = CertificadosTeste::criar(dir.filePath(QStringLiteral("cert")));
        sefaz = std::make_unique<SefazSimulada>(cert.servidorCert, cert.servidorChave,
                                                cert.certificadoLoja, esquemas, kCsc, 1);
        QVERIFY(sefaz->porta() != 0);

        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(QStringLiteral("CALL adm_GravarFiscal(%1, 'SP', '3550308', 'SAO PAULO', 'CENTRO', "
                                    "'01001-000', '111222333444', 1, 2, 1, '%2')")
                         .arg(shop.empresa)
                         .arg(QString::fromLatin1(kCsc)));
        db.adminExec(QStringLiteral("CALL adm_AtivarFiscal(%1, 1)").arg(shop.empresa));
        dm = shop.makeDataModule(); // the company record now says NFCe = 1
        shop.loginAsManager(*dm);
        TCaixaController abre;
        abre.CaixaModel().CaixaId = shop.caixaId;
        abre.CaixaModel().CodFunc = shop.operadorId;
        abre.CaixaModel().ValorInicial = 100;
        QVERIFY(abre.AbrirCaixa());
        db.createProduct(shop.empresa, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0, kCaixa12,
                         QStringLiteral("CX"), 12);
        db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
        const int queijo = db.createProduct(shop.empresa, QStringLiteral("QUEIJO MUSSARELA KG"), 29.9,
                                            0, QString(), QStringLiteral("KG"));
        db.adminExec(QStringLiteral("CALL adm_DefinirCodigoBalanca(%1, %2, 1)").arg(shop.empresa).arg(queijo));
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '19052090', cfop = 5102, csosn = '102', "
                                    "CST = '00', AliquotaIcms = 18, PISCST = 1, COFINSCST = 1, "
                                    "AliquotaPIS = 1.65, AliquotaCOFINS = 7.6, ImpFederal = 4.2"));
        db.createProduct(shop.empresa, QStringLiteral("PRODUTO SEM NCM"), 1, 0, kSemNcm);

        captura = dir.filePath(QStringLiteral("impressora.bin"));
        AppConfig::Fiscal& f = appConfig().fiscal;
        f.certificado = cert.pfx;
        f.senhaCertificado = cert.senha;
        f.autoridadeCertificadora = cert.servidorCert;
        f.esquemas = esquemas;
        f.urlAutorizacao = sefaz->url();
        f.tempoLimite = 10;
    }

    void init() {
        dlg.clear();
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        QFile::remove(captura);
        const StandardShop& shop = StandardShop::instance();
        DM->Conn.close();
        shop.loginAsCashier(*dm);
        mostrarTelaCaixa(frm);
    }

    void cleanup() {
        fecharTelaCaixa(frm);
    }

    void venda_data() {
        QTest::addColumn<int>("crt");
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<int>("multiplicador");
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<int>("rejeicao"); // the state's answer: 0 authorises
        QTest::addColumn<QString>("total");
        QTest::newRow("Simples, box and unit, cash with change, CPF na nota")
            << 1 << QStringList{kCaixa12, kBiscoito} << 0
            << QStringList{"Tab", "123.456.789-09", "F1", "50", "Tab", "F11"} << "12345678909" << 0
            << "34.00";
        QTest::newRow("regime normal, multiplier, debit")
            << 3 << QStringList{kBiscoito} << 3 << QStringList{"F5"} << "" << 0 << "12.00";
        QTest::newRow("weighed by scale label, cash and credit")
            << 1 << QStringList{etiqueta(1, 2198), kBiscoito} << 0
            << QStringList{"F1", "10", "Tab", "Tab", "15,98", "F11"} << "" << 0 << "25.98";
        QTest::newRow("Pix") << 1 << QStringList{kBiscoito} << 0 << QStringList{"F8"} << "" << 0
                             << "4.00";
        QTest::newRow("rejected by the state") << 1 << QStringList{kBiscoito} << 0
                                               << QStringList{"F5"} << "" << 778 << "4.00";
    }

    void venda() {
        QFETCH(int, crt);
        QFETCH(QStringList, codigos);
        QFETCH(int, multiplicador);
        QFETCH(QStringList, passos);
        QFETCH(QString, cpf);
        QFETCH(int, rejeicao);
        QFETCH(QString, total);
        TestDatabase::instance().adminExec(QStringLiteral("UPDATE empresa_fiscal SET CRT = %1").arg(crt));
        if (rejeicao)
            sefaz->rejeitarProxima(rejeicao, QStringLiteral("Rejeicao: Informado NCM inexistente"));
        const int antes = sefaz->chaves().size();

        const int pedido = vender(codigos, multiplicador, passos);
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QVERIFY2(sefaz->erros().isEmpty(), qPrintable(sefaz->erros().join(QLatin1Char('\n'))));
        QCOMPARE(sefaz->chaves().size(), antes + 1);
        const QString onde = QStringLiteral(" FROM nfce WHERE CodPedido = %1").arg(pedido);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*)") + onde), QStringLiteral("1"));
        QCOMPARE(valor(QStringLiteral("SELECT Cpf") + onde), cpf);
        const QByteArray xml = valor(QStringLiteral("SELECT Xml") + onde).toUtf8();
        const QByteArray bytes = lerCaptura();
        if (rejeicao) {
            QCOMPARE(valor(QStringLiteral("SELECT Estatus") + onde), QStringLiteral("rejeitada"));
            QCOMPARE(valor(QStringLiteral("SELECT CStat") + onde), QString::number(rejeicao));
            QCOMPARE(dlg.messages().size(), 1);
            QVERIFY2(dlg.messages().first().text.startsWith(QStringLiteral("NFC-e rejeitada pela SEFAZ: 778")),
                     qPrintable(dlg.describe()));
            QVERIFY(xml.contains("<Signature")); // the signed note is kept for the manager
            QVERIFY(bytes.contains("CUPOM SEM VALOR FISCAL"));
            return;
        }
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus") + onde), QStringLiteral("autorizada"));
        const QStringList erros = nfce::validarEsquema(xml, esquemas + QStringLiteral("/procNFe_v4.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
        // The note's total is the sale's, and its protocol is stored.
        nfce::XmlDoc doc = nfce::lerXml(xml);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        QCOMPARE(nfce::texto(raiz, "vNF"), total);
        QCOMPARE(valor(QStringLiteral("SELECT CAST(CAST(TotalPedido AS DECIMAL(19,2)) AS CHAR) FROM pedido_venda WHERE Codigo = %1")
                           .arg(pedido)),
                 total);
        QCOMPARE(valor(QStringLiteral("SELECT Protocolo") + onde), nfce::texto(raiz, "nProt"));
        QCOMPARE(nfce::texto(raiz, "CRT"), QString::number(crt));

        // The DANFE instead of the non-fiscal receipt: key in groups of four, the QR code's address
        // (as the printer's QR data), totals.
        const QString chave = valor(QStringLiteral("SELECT Chave") + onde);
        QStringList grupos;
        for (int i = 0; i < 44; i += 4)
            grupos << chave.mid(i, 4);
        QVERIFY(!bytes.contains("CUPOM SEM VALOR FISCAL"));
        QVERIFY(bytes.contains(grupos.join(QLatin1Char(' ')).toLatin1()));
        const QString qr = nfce::texto(raiz, "qrCode");
        QVERIFY(qr.startsWith(QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + chave));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(bytes);
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs.first().qrCodes, QList<QByteArray>{qr.toUtf8()}); // by the printer's QR command
        QString totalTela = total;
        totalTela.replace(QLatin1Char('.'), QLatin1Char(','));
        QVERIFY(bytes.contains(totalTela.toLatin1()));
        QCOMPARE(bytes.contains("CONSUMIDOR CPF:"), !cpf.isEmpty());
    }

    // A product the note cannot carry is refused at ring-up with the reason, before payment.
    void produtoSemNcm() {
        tecla(Qt::Key_F2);
        QTest::keyClicks(frm->EdtCodBarras, kSemNcm);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        QCOMPARE(textos(dlg.messages()),
                 QStringList{QStringLiteral("Produto não pode ser vendido com NFC-e: Produto sem NCM.")});
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = %1")
                           .arg(frm->EdtCodigo->text().toInt())),
                 QStringLiteral("0"));
    }

    // F9: the last sale's DANFE again, marked as a second copy; nothing sent to the state.
    void segundaVia() {
        const int pedido = vender({kBiscoito}, 0, {"F5"});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        const int enviadas = sefaz->chaves().size();
        QFile::remove(captura);
        tecla(Qt::Key_F9);
        const QByteArray bytes = lerCaptura();
        QVERIFY(bytes.contains("SEGUNDA VIA"));
        const QString chave = valor(QStringLiteral("SELECT Chave FROM nfce WHERE CodPedido = %1").arg(pedido));
        QVERIFY(bytes.contains(chave.left(4).toLatin1() + " " + chave.mid(4, 4).toLatin1()));
        QCOMPARE(sefaz->chaves().size(), enviadas);
    }

    // "Configuração Fiscal": the manager reads and changes the company's data; the stored CSC is
    // never shown and an empty field keeps it; a cashier reads nothing.
    void configuracaoFiscal() {
        const StandardShop& shop = StandardShop::instance();
        {
            TFrmConfiguracaoFiscal cashier; // the cashier's session: the server refuses
            QCOMPARE(cashier.EdtMunicipio->text(), QString());
        }
        shop.loginAsManager(*dm);
        TFrmConfiguracaoFiscal w;
        QCOMPARE(w.CmbUF->currentText(), QStringLiteral("SP"));
        QCOMPARE(w.EdtMunicipio->text(), QStringLiteral("3550308"));
        QVERIFY(w.EdtCsc->text().isEmpty());
        QVERIFY(!w.EdtCsc->placeholderText().isEmpty());
        QVERIFY(w.ChkAtivo->isChecked());
        QVERIFY2(w.LblCertificado->text().contains(QStringLiteral("válido até")),
                 qPrintable(w.LblCertificado->text()));
        QVERIFY(!w.LblCertificado->text().contains(cert.senha));
        w.EdtBairro->setText(QStringLiteral("VILA NOVA"));
        QVERIFY(w.Salvar());
        QCOMPARE(valor(QStringLiteral("SELECT Bairro FROM empresa_fiscal")), QStringLiteral("VILA NOVA"));
        QCOMPARE(valor(QStringLiteral("SELECT Csc FROM empresa_fiscal")), QString::fromLatin1(kCsc));
        w.EdtIE->setText(QString());
        QVERIFY(!w.Salvar());
        QCOMPARE(textos(dlg.messages()).last(),
                 QStringLiteral("A inscrição estadual deve ter de 2 a 14 dígitos."));
        QVERIFY(diasParaVencerCertificado().value_or(0) > 3000);
    }
};

QTEST_MAIN(TestNFCeCaixa)
#include "test_nfce.moc"
