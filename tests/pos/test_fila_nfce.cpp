// The background sender against the state's stand-in: a note the state will not settle (a
// denial, a refused look-up, a cancelled key) never holds up the notes behind it, and a sender
// stopped while a request waits for the state stops cleanly (its connection and certificate
// outlive the request; the note is sent by the next sender).
#include "controllers/ContingenciaNFCe.h"
#include "controllers/EnviadorNFCe.h"
#include "controllers/UNFCeController.h"
#include "data/DataModule.h"
#include "kit/Session.h"
#include "models/U_NFCeModel.h"
#include "platform/AppConfig.h"
#include "support/CaixaSimulada.h"
#include "support/LojaFiscal.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

using Falha = SefazSimulada::Falha;

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

QString estado(int nota) {
    return valor(QStringLiteral("SELECT Estatus FROM nfce WHERE NotaID = %1").arg(nota));
}

} // namespace

class TestFilaNFCe : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    LojaFiscal loja;
    unsigned semente = 5;

    SefazSimulada& sefaz() { return *loja.sefaz; }

    static EnviadorNFCe::Configuracao configuracao() { return enviadorDeTeste(); }

    // A sale rung up by the headless till and its note issued; returns the sale.
    int venda() {
        const StandardShop& shop = StandardShop::instance();
        CaixaSimulada caixa(shop.caixaId, shop.operadorId, {LojaFiscal::kBiscoito, LojaFiscal::kSuco},
                            semente++, 2);
        if (!caixa.vender()) {
            qWarning() << caixa.erro();
            return 0;
        }
        const int pedido = caixa.vendas().last().pedido;
        TNFCeController().Emitir(pedido, QString());
        return pedido;
    }

    static int contingenciaDe(int pedido) {
        return valor(QStringLiteral("SELECT NotaID FROM nfce WHERE CodPedido = %1 AND TpEmis = 9")
                         .arg(pedido))
            .toInt();
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(2, &erro), qPrintable(erro));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        TestDatabase::instance().adminExec(QStringLiteral(
            "REPLACE INTO configuracao (Chave, Valor) VALUES ('NFCeJanelaProcessamento', '0')"));
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE produto SET EstoqueAtual = 1000"));
    }

    void init() {
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Nenhuma);
        appConfig().fiscal.tempoLimite = 2;
    }

    void cleanup() { sefaz().setFalha(Falha::Nenhuma); }

    // The first note of the queue was claimed before (so it is looked up first) and the state's
    // look-up answers it with `cStat`: the notes behind it are authorised in the same rounds.
    void filaAnda_data() {
        QTest::addColumn<int>("cStat");
        QTest::addColumn<QString>("fica"); // the first note's status afterwards
        QTest::newRow("denied (110): final, to the manager") << 110 << "rejeitada";
        QTest::newRow("key mismatch (562): held back") << 562 << "contingencia";
        QTest::newRow("cancelled (101): held back") << 101 << "contingencia";
    }

    void filaAnda() {
        QFETCH(int, cStat);
        QFETCH(QString, fica);
        sefaz().setFalha(Falha::Fora);
        const int p1 = venda(), p2 = venda(), p3 = venda();
        QVERIFY(p1 > 0 && p2 > 0 && p3 > 0);
        const int m1 = contingenciaDe(p1), m2 = contingenciaDe(p2), m3 = contingenciaDe(p3);
        QVERIFY(m1 > 0 && m2 > m1 && m3 > m2);
        // A till that died claimed the first one.
        Connection morta(DM->Conn.settings());
        morta.open();
        StandardShop::instance().loginOn(morta, StandardShop::instance().operadorNome,
                                         StandardShop::instance().operadorSenha);
        TNFCeModel m;
        m.CodEmpresa = DM->codEmpresa();
        m.CodCnpj = DM->cnpj();
        m.Conexao = &morta;
        TNFCeModel::Pendente p;
        QVERIFY(m.ProximaPendente(QStringLiteral("caixa-morta"), 5, &p));
        QCOMPARE(p.nota, m1);
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET EnvioAte = NOW(3) - INTERVAL 1 SECOND WHERE NotaID = %1")
                .arg(m1));
        sefaz().responderConsulta(p.chave, cStat, QStringLiteral("Rejeicao: resposta %1").arg(cStat));
        sefaz().setFalha(Falha::Nenhuma);

        EnviadorNFCe enviador;
        enviador.iniciar(configuracao());
        QTRY_COMPARE_WITH_TIMEOUT(estado(m2) + QLatin1Char('|') + estado(m3),
                                  QStringLiteral("autorizada|autorizada"), 20000);
        QCOMPARE(estado(m1), fica);
        QVERIFY(valor(QStringLiteral("SELECT Motivo FROM nfce WHERE NotaID = %1").arg(m1))
                    .contains(QString::number(cStat)));
    }

    // A slow authoriser: the status answers in time but the sender's authorisation does not.
    // The till stays in offline issue (no sale waits the time-out again) until the status
    // answers and an authorisation succeeds.
    void autorizadorLento() {
        sefaz().setFalha(Falha::Fora);
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int nota = contingenciaDe(pedido);
        QVERIFY(ContingenciaNFCe::ativa());
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET EnvioAte = NULL WHERE NotaID = %1").arg(nota));
        sefaz().setFalha(Falha::MudaForaDoStatus);
        const int antes = sefaz().recebidas(QStringLiteral("NFeAutorizacao4")) +
                          sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4"));
        EnviadorNFCe enviador;
        enviador.iniciar(configuracao());
        QTRY_VERIFY_WITH_TIMEOUT(sefaz().recebidas(QStringLiteral("NFeAutorizacao4")) +
                                         sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4")) >
                                     antes,
                                 20000);
        QVERIFY(ContingenciaNFCe::ativa()); // the status answered; the till still issues offline
        QTest::qWait(3000); // past the sender's time-out
        QVERIFY(ContingenciaNFCe::ativa());
        sefaz().setFalha(Falha::Nenhuma);
        QTRY_COMPARE_WITH_TIMEOUT(estado(nota), QStringLiteral("autorizada"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!ContingenciaNFCe::ativa(), 10000);
    }

    // Stopped while its request waits for the state: the sender's thread is joined with its
    // connection and certificate alive, the note stays claimable and the next sender sends it.
    void pararNoMeioDoPedido() {
        sefaz().setFalha(Falha::Fora);
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int nota = contingenciaDe(pedido);
        QVERIFY(nota > 0);
        sefaz().setFalha(Falha::MudaForaDoStatus);
        appConfig().fiscal.tempoLimite = 30;
        const int antes = sefaz().recebidas(QStringLiteral("NFeAutorizacao4")) +
                          sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4"));
        auto enviador = std::make_unique<EnviadorNFCe>();
        enviador->iniciar(configuracao());
        QTRY_VERIFY_WITH_TIMEOUT(sefaz().recebidas(QStringLiteral("NFeAutorizacao4")) +
                                         sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4")) >
                                     antes,
                                 20000);
        enviador.reset(); // mid-request
        QVERIFY(estado(nota) == QLatin1String("contingencia") ||
                estado(nota) == QLatin1String("pendente"));
        sefaz().setFalha(Falha::Nenhuma);
        appConfig().fiscal.tempoLimite = 2;
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET EnvioAte = NULL WHERE EnvioAte IS NOT NULL"));
        EnviadorNFCe proximo;
        proximo.iniciar(configuracao());
        QTRY_COMPARE_WITH_TIMEOUT(estado(nota), QStringLiteral("autorizada"), 20000);
    }
};

QTEST_MAIN(TestFilaNFCe)
#include "test_fila_nfce.moc"
