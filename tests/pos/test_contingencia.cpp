// NFC-e when the state does not answer, at the till and afterwards, against the state's stand-in:
// on each fault (down, silent past the wait, paused 108/109, answer lost after authorising) the
// sale's note is issued at once in offline contingency under a new number (tpEmis 9, offline QR
// code, DANFE "EMITIDA EM CONTINGÊNCIA" without protocol) and the next sale goes offline without
// trying the state; once it is back the background sender authorises them, the till issues
// online again, and the earlier normal note is resolved by looking it up (never sent blindly):
// unknown to the state, its number is to be voided; authorised, it is cancelled by substitution
// (110112) and the sale stands. Also: a lost answer looked up (100), a note the state never got
// sent again under its key (217), a duplicity resolved by the look-up (204), two senders never
// sending one note twice, and a contingency note the state rejects shown to the manager with the
// way out.
#include "app/U_Principal.h"
#include "controllers/ContingenciaNFCe.h"
#include "controllers/EnviadorNFCe.h"
#include "controllers/TransmissaoNFCe.h"
#include "controllers/UNFCeEventosController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"
#include "kit/Session.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "support/LojaFiscal.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

using Falha = SefazSimulada::Falha;

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

int inteiro(const QString& sql) {
    return valor(sql).toInt();
}

// Notes still to be sent, looked up or cancelled by substitution.
int porResolver() {
    return inteiro(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE Estatus = 'contingencia' OR "
                                  "(Estatus = 'pendente' AND Pendencia = '') OR "
                                  "(Estatus = 'autorizada' AND Pendencia = 'substituir')"));
}

} // namespace

Q_DECLARE_METATYPE(SefazSimulada::Falha)

class TestContingencia : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    LojaFiscal loja;
    QString captura;

    SefazSimulada& sefaz() { return *loja.sefaz; }

    QByteArray lerCaptura() const {
        QFile f(captura);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A sender of this test's own: rounds every second, back-off up to two.
    static EnviadorNFCe::Configuracao configuracao() { return enviadorDeTeste(); }

    // The note of the sale with this emission type: "Estatus|Pendencia|Numero|Chave".
    static QString nota(int pedido, int tpEmis) {
        return valor(
            QStringLiteral("SELECT CONCAT_WS('|', Estatus, Pendencia, Numero, Chave) FROM nfce "
                           "WHERE CodPedido = %1 AND TpEmis = %2")
                .arg(pedido)
                .arg(tpEmis));
    }

    // The sale's contingency note as issued: one note of tpEmis 9, its DANFE printed as pending
    // with the offline QR code the state will check.
    void conferirContingencia(int pedido) {
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(frm->PnPesquisar->text(), QStringLiteral("Caixa Livre"));
        const QString onde =
            QStringLiteral(" FROM nfce WHERE CodPedido = %1 AND TpEmis = 9").arg(pedido);
        QCOMPARE(valor(QStringLiteral("SELECT Estatus") + onde), QStringLiteral("contingencia"));
        QVERIFY(!valor(QStringLiteral("SELECT DhCont") + onde).isEmpty());
        const QByteArray xml = valor(QStringLiteral("SELECT Xml") + onde).toUtf8();
        const QStringList erros =
            nfce::validarEsquema(xml, loja.esquemas + QStringLiteral("/nfe_v4.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
        nfce::XmlDoc doc = nfce::lerXml(xml);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        const QString chave = valor(QStringLiteral("SELECT Chave") + onde);
        QCOMPARE(chave.mid(34, 1), QStringLiteral("9"));
        QCOMPARE(nfce::texto(raiz, "xJust"), ContingenciaNFCe::kJustificativa);
        const QString qr = nfce::texto(raiz, "qrCode");
        QCOMPARE(qr.mid(qr.indexOf(QStringLiteral("?p=")) + 3),
                 nfce::parametrosQrCodeOffline(
                     chave, 2, nfce::texto(raiz, "dhEmi").mid(8, 2), nfce::texto(raiz, "vNF"),
                     nfce::texto(raiz, "DigestValue"), 1, LojaFiscal::kCsc));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(lerCaptura());
        QVERIFY(!docs.isEmpty());
        const DecodedPrint& danfe = docs.last();
        const QString texto = danfe.lines.join(QLatin1Char('\n'));
        QCOMPARE(texto.count(QStringLiteral("EMITIDA EM CONTINGÊNCIA")), 2);
        QCOMPARE(texto.count(QStringLiteral("Pendente de autorização")), 2);
        QVERIFY(!texto.contains(QStringLiteral("Protocolo")));
        QCOMPARE(danfe.qrCodes, QList<QByteArray>{qr.toUtf8()});
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(2, &erro), qPrintable(erro));
        // The state's processing window taken as past at once (a 217 is a fact here), and
        // claims that lapse in seconds (a dead till's note is sent by another workstation).
        TestDatabase::instance().adminExec(QStringLiteral(
            "REPLACE INTO configuracao (Chave, Valor) VALUES ('NFCeJanelaProcessamento', '0'), "
            "('NFCeReivindicacaoSegundos', '10')"));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        captura = loja.dir.filePath(QStringLiteral("impressora.bin"));
    }

    void init() {
        dlg.clear();
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Nenhuma);
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        QFile::remove(captura);
        StandardShop::instance().loginAsCashier(*dm);
        mostrarTelaCaixa(frm);
    }

    void cleanup() {
        fecharTelaCaixa(frm);
        sefaz().setFalha(Falha::Nenhuma);
        ContingenciaNFCe::sair();
    }

    void falhas_data() {
        QTest::addColumn<Falha>("falha");
        QTest::addColumn<int>("pausa");
        QTest::addColumn<bool>("perdida");     // the state authorised, its answer was lost
        QTest::addColumn<QString>("anterior"); // the earlier normal note once looked up
        QTest::newRow("state down") << Falha::Fora << 0 << false << "pendente|inutilizar";
        QTest::newRow("no answer within the wait")
            << Falha::Muda << 0 << false << "pendente|inutilizar";
        QTest::newRow("paused 108") << Falha::Pausada << 108 << false << "pendente|inutilizar";
        QTest::newRow("paused 109") << Falha::Pausada << 109 << false << "pendente|inutilizar";
        QTest::newRow("answer lost after authorising")
            << Falha::Nenhuma << 0 << true << "cancelada|";
    }

    void falhas() {
        QFETCH(Falha, falha);
        QFETCH(int, pausa);
        QFETCH(bool, perdida);
        QFETCH(QString, anterior);
        sefaz().setFalha(falha, pausa ? pausa : 108);
        if (perdida)
            sefaz().perderRespostas(1);

        // The first sale tries the state once, then goes offline.
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        conferirContingencia(pedido);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ContingenciaNFCe::ativa());
        const QStringList normal = nota(pedido, 1).split(QLatin1Char('|'));
        QCOMPARE(normal.value(0), QStringLiteral("pendente"));
        const QStringList offline = nota(pedido, 9).split(QLatin1Char('|'));
        QCOMPARE(offline.value(2).toInt(), normal.value(2).toInt() + 1); // a new number
        QCOMPARE(sefaz().autorizou(normal.value(3)), perdida);

        // The next sale goes offline without trying the state.
        const int tentativas = sefaz().recebidas(QStringLiteral("NFeAutorizacao4"));
        QFile::remove(captura);
        const int segunda = venderNoCaixa(frm, dlg, {LojaFiscal::kSuco, LojaFiscal::kBiscoito});
        conferirContingencia(segunda);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sefaz().recebidas(QStringLiteral("NFeAutorizacao4")), tentativas);
        QCOMPARE(
            inteiro(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE CodPedido = %1").arg(segunda)),
            1);

        // The state back: the sender authorises both, the earlier note is looked up, the till
        // issues online again.
        sefaz().setFalha(Falha::Nenhuma);
        {
            EnviadorNFCe enviador;
            enviador.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
            // the till issues online again once the sender's round has ended
            QTRY_VERIFY_WITH_TIMEOUT(!ContingenciaNFCe::ativa(), 30000);
        }
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join(QLatin1Char('\n'))));
        for (int p : {pedido, segunda}) {
            const QString onde =
                QStringLiteral(" FROM nfce WHERE CodPedido = %1 AND TpEmis = 9").arg(p);
            QCOMPARE(valor(QStringLiteral("SELECT Estatus") + onde), QStringLiteral("autorizada"));
            const QByteArray proc = valor(QStringLiteral("SELECT Xml") + onde).toUtf8();
            const QStringList erros =
                nfce::validarEsquema(proc, loja.esquemas + QStringLiteral("/procNFe_v4.00.xsd"));
            QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
            QVERIFY(sefaz().autorizou(valor(QStringLiteral("SELECT Chave") + onde)));
        }
        QCOMPARE(nota(pedido, 1).section(QLatin1Char('|'), 0, 1), anterior);
        if (perdida) {
            // Cancelled by substitution, referencing the contingency note; the sale stands.
            QVERIFY(sefaz().canceladas().contains(normal.value(3)));
            const QString evento = valor(
                QStringLiteral("SELECT Xml FROM nfce_evento WHERE TpEvento = 110112 AND NotaID = "
                               "(SELECT NotaID FROM nfce WHERE CodPedido = %1 AND TpEmis = 1)")
                    .arg(pedido));
            QVERIFY(evento.contains(QStringLiteral("<chNFeRef>") + offline.value(3)));
            const QStringList erros = nfce::validarEsquema(
                evento.toUtf8(), loja.esquemas + QStringLiteral("/procEventoCancSubst_v1.00.xsd"));
            QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
            QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1")
                               .arg(pedido)),
                     QStringLiteral("FINALIZADO"));
        }
        QCOMPARE(nota(pedido, 1).section(QLatin1Char('|'), 3), normal.value(3)); // same key
        // Never sent again: it reached the state once at most.
        QVERIFY(sefaz().chaves().count(normal.value(3)) <= 1);

        QFile::remove(captura);
        const int terceira = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY2(terceira > 0, qPrintable(dlg.describe()));
        QCOMPARE(
            valor(QStringLiteral("SELECT CONCAT(TpEmis, Estatus) FROM nfce WHERE CodPedido = %1")
                      .arg(terceira)),
            QStringLiteral("1autorizada"));
        QVERIFY(lerCaptura().contains("Protocolo de autoriza"));
    }

    // A note the state never got and that nothing replaced (a till that died between storing it
    // and the answer) is looked up (217), then sent again under the same key and authorised.
    // A send that meets a key the state already has (204) takes the protocol by the look-up.
    void consultas() {
        sefaz().setFalha(Falha::Muda);
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        conferirContingencia(pedido);
        const QString chave = nota(pedido, 1).section(QLatin1Char('|'), 3);
        // The till died before its contingency note: only the stored normal note remains, past
        // any claim.
        TestDatabase::instance().adminExec(
            QStringLiteral("DELETE FROM nfce WHERE CodPedido = %1 AND TpEmis = 9").arg(pedido));
        TestDatabase::instance().adminExec(
            QStringLiteral(
                "UPDATE nfce SET AtualizadoEm = NOW() - INTERVAL 1 HOUR WHERE CodPedido = %1")
                .arg(pedido));
        sefaz().setFalha(Falha::Nenhuma);
        const int consultas = sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4"));
        {
            EnviadorNFCe enviador;
            enviador.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
        }
        QCOMPARE(nota(pedido, 1).section(QLatin1Char('|'), 0, 1), QStringLiteral("autorizada|"));
        QVERIFY(sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4")) > consultas);
        QCOMPARE(sefaz().chaves().count(chave), 1);
        QVERIFY(sefaz().autorizou(chave));

        // 204: a contingency note the state authorised while its answer was lost, sent first
        // (as a first claim would be) by a sender of this test.
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Fora);
        const int outro = venderNoCaixa(frm, dlg, {LojaFiscal::kSuco});
        conferirContingencia(outro);
        sefaz().setFalha(Falha::Nenhuma);
        TNFCeModel m;
        m.CodEmpresa = DM->codEmpresa();
        m.CodCnpj = DM->cnpj();
        const nfce::Certificado cert = nfce::Certificado::carregar(loja.cert.pfx, loja.cert.senha);
        nfce::ClienteSefaz cliente(cert, loja.cert.servidorCert, 2);
        const nfce::Enderecos urls = nfce::enderecos(QStringLiteral("SP"), 2, appConfig());
        TNFCeModel::Pendente p;
        int vistas = 0;
        while (m.ProximaPendente(QStringLiteral("teste"), 30, &p)) {
            ++vistas;
            if (p.tpEmis != 9) { // the sale's normal note: looked up, never got by the state
                QCOMPARE(
                    TransmissaoNFCe::enviar(m, cliente, urls, p, QStringLiteral("teste")).desfecho,
                    TransmissaoNFCe::Desfecho::Inutilizar);
                continue;
            }
            // Only the claim's holder stores a rejection.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     m.RetornoEnvio(p.nota, QStringLiteral("outro"), 778,
                                                    QStringLiteral("Rejeicao"), {}, {}, {}));
            QCOMPARE(cliente.autorizar(urls.autorizacao, p.xml, 1).cStatFinal(),
                     100); // answer "lost"
            const int enviadas = sefaz().chaves().size();
            const TransmissaoNFCe::Resultado r =
                TransmissaoNFCe::enviar(m, cliente, urls, p, QStringLiteral("teste"));
            QCOMPARE(r.desfecho, TransmissaoNFCe::Desfecho::Autorizada);
            QCOMPARE(sefaz().chaves().size(), enviadas + 1); // sent once, answered 204, looked up
        }
        QCOMPARE(vistas, 2);
        QCOMPARE(nota(outro, 9).section(QLatin1Char('|'), 0, 0), QStringLiteral("autorizada"));
        QVERIFY(valor(QStringLiteral("SELECT Xml FROM nfce WHERE CodPedido = %1 AND TpEmis = 9")
                          .arg(outro))
                    .contains(QStringLiteral("<nProt>")));
        QCOMPARE(porResolver(), 0);
    }

    // A number marked to be voided is looked up again before it is voided: the state authorised
    // its note after all (its first look-up said 217), so the voiding is refused, the protocol
    // stored and the note cancelled by substitution; the sale keeps its contingency note.
    void consultaAntesDeInutilizar() {
        sefaz().perderRespostas(1);
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        conferirContingencia(pedido);
        const QString chave = nota(pedido, 1).section(QLatin1Char('|'), 3);
        QVERIFY(sefaz().autorizou(chave));
        sefaz().responderConsulta(chave, 217,
                                  QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
        {
            EnviadorNFCe enviador;
            enviador.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
        }
        QCOMPARE(nota(pedido, 1).section(QLatin1Char('|'), 0, 1), QStringLiteral("pendente|inutilizar"));
        sefaz().responderConsulta(chave, 0);
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET DataEmissao = NOW() - INTERVAL 20 MINUTE WHERE Chave = '%1'")
                .arg(chave));
        const int serie = valor(QStringLiteral("SELECT Serie FROM nfce WHERE Chave = '%1'").arg(chave)).toInt();
        const int numero = nota(pedido, 1).section(QLatin1Char('|'), 2, 2).toInt();
        StandardShop::instance().loginAsManager(*dm);
        const TNFCeEventosController::Resultado r = TNFCeEventosController().Inutilizar(
            serie, numero, numero, QStringLiteral("Numero saltado por falha de comunicacao"));
        StandardShop::instance().loginAsCashier(*dm);
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.startsWith(
                     QStringLiteral("A NFC-e %1 foi autorizada pela SEFAZ (protocolo ").arg(numero)),
                 qPrintable(r.mensagem));
        QCOMPARE(nota(pedido, 1).section(QLatin1Char('|'), 0, 1), QStringLiteral("autorizada|substituir"));
        {
            EnviadorNFCe enviador;
            enviador.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
        }
        QCOMPARE(nota(pedido, 1).section(QLatin1Char('|'), 0, 0), QStringLiteral("cancelada"));
        QCOMPARE(nota(pedido, 9).section(QLatin1Char('|'), 0, 0), QStringLiteral("autorizada"));
        QVERIFY(sefaz().inutilizacoesRecebidas() == 0);
    }

    // Two workstations' senders at once on their own connections: each note reaches the state
    // once.
    void doisRemetentes() {
        sefaz().setFalha(Falha::Fora);
        QList<int> pedidos;
        for (int i = 0; i < 6; ++i) {
            const int p =
                venderNoCaixa(frm, dlg, {i % 2 ? LojaFiscal::kSuco : LojaFiscal::kBiscoito});
            QVERIFY2(p > 0, qPrintable(dlg.describe()));
            pedidos << p;
        }
        QCOMPARE(
            inteiro(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE Estatus = 'contingencia'")), 6);
        sefaz().setFalha(Falha::Nenhuma);
        const int antes = sefaz().chaves().size();
        {
            EnviadorNFCe a, b;
            QVERIFY(a.remetente() != b.remetente());
            a.iniciar(configuracao());
            b.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
        }
        const QStringList recebidas = sefaz().chaves().mid(antes);
        QCOMPARE(recebidas.size(), 6);
        QCOMPARE(QSet<QString>(recebidas.begin(), recebidas.end()).size(), 6);
        for (int p : pedidos)
            QCOMPARE(nota(p, 9).section(QLatin1Char('|'), 0, 0), QStringLiteral("autorizada"));
    }

    // A contingency note the state rejects stays rejected with its reason; the manager sees it
    // at login with the way out, and a note near the deadline in red; a cashier sees the count.
    // The manager sends the corrected note again: same key, authorised by the sender.
    void rejeitadaParaOGerente() {
        sefaz().setFalha(Falha::Fora);
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        conferirContingencia(pedido);
        sefaz().setFalha(Falha::Nenhuma);
        sefaz().rejeitarProximaContingencia(778,
                                            QStringLiteral("Rejeicao: Informado NCM inexistente"));
        {
            EnviadorNFCe enviador;
            enviador.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
        }
        QCOMPARE(
            valor(QStringLiteral("SELECT CONCAT_WS('|', Estatus, TpEmis, CStat, Motivo) FROM nfce "
                                 "WHERE CodPedido = %1 AND TpEmis = 9")
                      .arg(pedido)),
            QStringLiteral("rejeitada|9|778|Rejeicao: Informado NCM inexistente"));

        // Another one waits since 20 hours (of 24).
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Fora);
        const int velha = venderNoCaixa(frm, dlg, {LojaFiscal::kSuco});
        conferirContingencia(velha);
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET DataEmissao = NOW() - INTERVAL 20 HOUR WHERE CodPedido "
                           "= %1 AND TpEmis = 9")
                .arg(velha));
        fecharTelaCaixa(frm);

        const QString chaveRejeitada = nota(pedido, 9).section(QLatin1Char('|'), 3);
        for (bool gerente : {false, true}) {
            dlg.clear();
            const StandardShop& shop = StandardShop::instance();
            gerente ? shop.loginAsManager(*dm) : shop.loginAsCashier(*dm);
            if (gerente)
                dlg.queueAsk(Dialogs::Button::Yes); // send the corrected note again
            TFrmPrincipal w;
            w.show();
            QTRY_VERIFY(w.LblNFCe->isVisible());
            QCOMPARE(w.LblNFCe->styleSheet().contains(QStringLiteral("#c00000")), gerente);
            if (!gerente) {
                QVERIFY2(w.LblNFCe->text().startsWith(QStringLiteral(
                             "NFC-e em contingência: 1 pendente(s), a mais antiga há 20 h")),
                         qPrintable(w.LblNFCe->text()));
                QVERIFY(w.LblNFCe->text().endsWith(QStringLiteral("1 rejeitada(s)")));
                QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
                continue;
            }
            QTRY_VERIFY(!dlg.messages().isEmpty());
            const QString aviso = textos(dlg.messages()).join(QLatin1Char('\n'));
            QVERIFY2(aviso.contains(QStringLiteral("perto do prazo de autorização (24 h)")),
                     qPrintable(aviso));
            const QString numero = nota(pedido, 9).section(QLatin1Char('|'), 2, 2);
            QVERIFY2(aviso.contains(QStringLiteral("NFC-e %1 série").arg(numero)),
                     qPrintable(aviso));
            QVERIFY(aviso.contains(
                QStringLiteral("rejeitada pela SEFAZ: 778 - Rejeicao: Informado NCM inexistente")));
            QVERIFY(aviso.contains(QStringLiteral("reenvie a nota com a mesma série e número")));
            // Sent again: rebuilt under the same key, waiting for the sender.
            QVERIFY2(dlg.pendingAnswers() == 0, qPrintable(dlg.describe()));
            QCOMPARE(nota(pedido, 9).section(QLatin1Char('|'), 0, 0),
                     QStringLiteral("contingencia"));
            QVERIFY2(w.LblNFCe->text().startsWith(QStringLiteral(
                         "NFC-e em contingência: 2 pendente(s), a mais antiga há 20 h")),
                     qPrintable(w.LblNFCe->text()));
            QVERIFY(!w.LblNFCe->text().contains(QStringLiteral("rejeitada")));
        }
        sefaz().setFalha(Falha::Nenhuma);
        {
            EnviadorNFCe enviador;
            enviador.iniciar(configuracao());
            QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 30000);
        }
        QCOMPARE(nota(pedido, 9).section(QLatin1Char('|'), 0, 0), QStringLiteral("autorizada"));
        QCOMPARE(nota(pedido, 9).section(QLatin1Char('|'), 3), chaveRejeitada);
        QVERIFY(sefaz().autorizou(chaveRejeitada));
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestContingencia)
#include "test_contingencia.moc"
