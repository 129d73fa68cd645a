// NFC-e faults over a day of sales: the state's stand-in stopped or its answer dropped at each
// moment (before the till's request, silent past the wait, paused, after authorising and before
// answering, during the background sender's sends, a till killed holding a pending note while
// another workstation's sender sends them), with the shop's sender running all day. After each
// day, once the stand-in is back: every sale has one authorised note, no sale has two authorised
// notes left standing, every number of the series skipped is proposed for voiding (its note is
// unknown to the state), every contingency note is authorised. The tally is printed at the end.
#include "controllers/ContingenciaNFCe.h"
#include "controllers/EnviadorNFCe.h"
#include "controllers/UNFCeController.h"
#include "data/DataModule.h"
#include "kit/Session.h"
#include "models/U_NFCeModel.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "support/LojaFiscal.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace {

using Falha = SefazSimulada::Falha;

enum class Momento {
    AntesDoPedido,     // the stand-in stopped: connections refused
    SemResposta,       // it takes the request and never answers
    Pausada,           // 108
    DepoisDeAutorizar, // the till's note authorised, the answer cut
    DuranteOEnvio,     // the sender's sends authorised, their answers cut
    CaixaMorta,        // a till dies holding a claim; another workstation sends
    CedoDemais,        // the till's note authorised, its answer cut, and the first look-up
                       // answering 217 while the state still processes it
    DenegadaNaFila,    // a dead till's note, first in the queue, denied on its look-up (110)
    RejeitadaNoCaixa,  // the state rejects the till's note (778); the manager corrects it and
                       // the note is rebuilt under its number and sent
    PararNoMeio,       // the shop's sender stopped while its request waits for the state
};

int inteiro(const QString& sql) {
    return LojaFiscal::valor(sql).toInt();
}

// Denied numbers are spent: the sale's way out is the accountant's.
const QString kDenegada = QStringLiteral("Estatus = 'rejeitada' AND CStat IN (110, 301, 302, 303)");

int porResolver() {
    return inteiro(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE Estatus = 'contingencia' OR "
                                  "(Estatus = 'pendente' AND Pendencia = '') OR "
                                  "(Estatus = 'autorizada' AND Pendencia = 'substituir')"));
}

} // namespace

Q_DECLARE_METATYPE(Momento)

class TestFalhasNFCe : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    LojaFiscal loja;
    int dias = 0, semNota = 0, duasAutorizadas = 0, saltados = 0, contingenciaSemAutorizar = 0,
        denegadas = 0;

    SefazSimulada& sefaz() { return *loja.sefaz; }

    static EnviadorNFCe::Configuracao configuracao() { return enviadorDeTeste(); }

    // Numbers of the register's series from 1 to the last taken that have no authorised or
    // contingency note and are not proposed for voiding as notes the state never got.
    int numerosSemProposta() {
        const int ultimo = inteiro(QStringLiteral("SELECT MAX(UltimoNumero) FROM nfce_serie"));
        int faltas = 0;
        for (int n = 1; n <= ultimo; ++n) {
            const QString onde = QStringLiteral(" FROM nfce WHERE Numero = %1").arg(n);
            if (inteiro(QStringLiteral("SELECT COUNT(*)") + onde +
                        QStringLiteral(
                            " AND (Estatus IN ('autorizada', 'contingencia', 'cancelada') OR ") +
                        kDenegada + QStringLiteral(")")) > 0)
                continue;
            const QString chave =
                LojaFiscal::valor(QStringLiteral("SELECT Chave") + onde +
                                  QStringLiteral(" AND Pendencia = 'inutilizar'"));
            if (chave.isEmpty() || sefaz().autorizou(chave))
                ++faltas;
        }
        return faltas;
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
        appConfig().impressora.porta = QStringLiteral("file:/dev/null");
    }

    void init() {
        dlg.clear();
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Nenhuma);
        StandardShop::instance().loginAsCashier(*dm);
        frm = new TFrmPedido;
        FrmPedido = frm;
        frm->show();
        QVERIFY(QTest::qWaitForWindowActive(frm));
    }

    void cleanup() {
        delete frm;
        frm = nullptr;
        FrmPedido = nullptr;
        sefaz().setFalha(Falha::Nenhuma);
    }

    void cleanupTestCase() {
        std::printf(
            "NFC-e fault tally: days %d, sales without a note %d, sales with two standing "
            "notes %d, numbers without an end %d, notes waiting past the deadline %d (sales "
            "whose note the state denied, with the manager: %d)\n",
            dias, semNota, duasAutorizadas, saltados, contingenciaSemAutorizar, denegadas);
        std::fflush(stdout);
    }

    // A till whose A1 certificate has expired says so and starts no sale (a sale it started
    // would end with no note): the sales' count does not move, and with a valid certificate
    // again the next sale has its authorised note.
    void certificadoVencido() {
        QDir d(loja.dir.filePath(QStringLiteral("vencido")));
        QVERIFY(d.mkpath(QStringLiteral(".")));
        auto openssl = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(d.path());
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        QFile cnf(d.filePath(QStringLiteral("ca.cnf")));
        QVERIFY(cnf.open(QIODevice::WriteOnly));
        cnf.write("[ca]\ndefault_ca=c\n[c]\ndir=.\ndatabase=./index.txt\nserial=./serial\n"
                  "new_certs_dir=.\ndefault_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n");
        cnf.close();
        QFile(d.filePath(QStringLiteral("index.txt"))).open(QIODevice::WriteOnly);
        QFile serial(d.filePath(QStringLiteral("serial")));
        QVERIFY(serial.open(QIODevice::WriteOnly));
        serial.write("01\n");
        serial.close();
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "cak.pem",
                         "-out", "ca.pem", "-days", "10", "-subj", "/CN=AC TESTE"}));
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "k.pem", "-out",
                         "r.csr", "-subj", "/CN=MERCADO MODELO LTDA:11222333000181"}));
        QVERIFY(openssl({"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile",
                         "cak.pem", "-in", "r.csr", "-out", "c.pem", "-startdate",
                         "20250101000000Z", "-enddate", "20250201000000Z"}));
        QVERIFY(openssl({"pkcs12", "-export", "-inkey", "k.pem", "-in", "c.pem", "-out",
                         "vencido.pfx", "-passout", "pass:" + loja.cert.senha}));
        const QString valido = appConfig().fiscal.certificado;
        appConfig().fiscal.certificado = d.filePath(QStringLiteral("vencido.pfx"));
        ++dias;
        const int vendas = inteiro(QStringLiteral("SELECT COUNT(*) FROM pedido_venda"));
        QTest::keyClick(frm, Qt::Key_F2);
        appConfig().fiscal.certificado = valido;
        QCOMPARE(frm->PnPesquisar->text(), QStringLiteral("Caixa Livre"));
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY2(dlg.messages().first().text.startsWith(
                     QStringLiteral("O certificado digital desta estação está vencido (desde ")),
                 qPrintable(dlg.describe()));
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM pedido_venda")), vendas);
        dlg.clear();
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(LojaFiscal::valor(
                     QStringLiteral("SELECT Estatus FROM nfce WHERE CodPedido = %1").arg(pedido)),
                 QStringLiteral("autorizada"));
    }

    void umDia_data() {
        QTest::addColumn<Momento>("momento");
        QTest::newRow("stand-in stopped before the request") << Momento::AntesDoPedido;
        QTest::newRow("no answer within the wait") << Momento::SemResposta;
        QTest::newRow("service paused") << Momento::Pausada;
        QTest::newRow("after authorising, before answering") << Momento::DepoisDeAutorizar;
        QTest::newRow("during the sender's sends") << Momento::DuranteOEnvio;
        QTest::newRow("till killed with notes pending") << Momento::CaixaMorta;
        QTest::newRow("an early 217, then authorised") << Momento::CedoDemais;
        QTest::newRow("a denial in the queue") << Momento::DenegadaNaFila;
        QTest::newRow("a rejected normal note") << Momento::RejeitadaNoCaixa;
        QTest::newRow("the sender stopped mid-request") << Momento::PararNoMeio;
    }

    void umDia() {
        QFETCH(Momento, momento);
        ++dias;
        const int primeiro =
            inteiro(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) + 1 FROM pedido_venda"));
        auto vender = [&](const QString& codigo) {
            const int p = venderNoCaixa(frm, dlg, {codigo});
            QVERIFY2(p > 0, qPrintable(dlg.describe()));
        };
        // The state's processing window: long on the day a look-up comes too early.
        TestDatabase::instance().adminExec(
            QStringLiteral("REPLACE INTO configuracao (Chave, Valor) VALUES "
                           "('NFCeJanelaProcessamento', '%1')")
                .arg(momento == Momento::CedoDemais ? 3600 : 0));
        const bool morta = momento == Momento::CaixaMorta || momento == Momento::DenegadaNaFila;
        std::unique_ptr<EnviadorNFCe> daLoja;
        if (!morta) {
            daLoja = std::make_unique<EnviadorNFCe>();
            daLoja->iniciar(configuracao());
        }

        vender(LojaFiscal::kBiscoito); // the morning, online
        switch (momento) {
        case Momento::AntesDoPedido:
        case Momento::DuranteOEnvio:
        case Momento::CaixaMorta:
        case Momento::DenegadaNaFila:
        case Momento::PararNoMeio:
            sefaz().setFalha(Falha::Fora);
            break;
        case Momento::CedoDemais:
            sefaz().perderRespostas(1);
            break;
        case Momento::RejeitadaNoCaixa:
            sefaz().rejeitarProxima(778, QStringLiteral("Rejeicao: Informado NCM inexistente"));
            break;
        case Momento::SemResposta:
            sefaz().setFalha(Falha::Muda);
            break;
        case Momento::Pausada:
            sefaz().setFalha(Falha::Pausada, 108);
            break;
        case Momento::DepoisDeAutorizar:
            sefaz().perderRespostas(1);
            break;
        }
        const int segunda = venderNoCaixa(frm, dlg, {LojaFiscal::kSuco});
        QVERIFY2(segunda > 0, qPrintable(dlg.describe()));
        const QString chaveNormal = LojaFiscal::valor(
            QStringLiteral("SELECT Chave FROM nfce WHERE CodPedido = %1 AND TpEmis = 1").arg(segunda));
        if (momento == Momento::CedoDemais)
            sefaz().responderConsulta(chaveNormal, 217,
                                      QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
        vender(LojaFiscal::kBiscoito);

        if (morta) {
            // This till's sender claimed a note and died with it: its connection is gone.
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
            if (momento == Momento::DenegadaNaFila)
                sefaz().responderConsulta(p.chave, 110, QStringLiteral("Rejeicao: Uso Denegado"));
        }
        if (momento == Momento::PararNoMeio) {
            const auto pedidos = [&] {
                return sefaz().recebidas(QStringLiteral("NFeAutorizacao4")) +
                       sefaz().recebidas(QStringLiteral("NFeConsultaProtocolo4"));
            };
            const int antes = pedidos();
            sefaz().setFalha(Falha::MudaForaDoStatus);
            QTRY_VERIFY_WITH_TIMEOUT(pedidos() > antes, 20000);
            daLoja.reset(); // closed while the request waits
            daLoja = std::make_unique<EnviadorNFCe>();
            daLoja->iniciar(configuracao());
        }
        if (momento == Momento::DuranteOEnvio)
            sefaz().perderRespostas(2);
        sefaz().setFalha(Falha::Nenhuma); // the state is back
        vender(LojaFiscal::kSuco);
        if (morta) { // another workstation sends them
            daLoja = std::make_unique<EnviadorNFCe>();
            daLoja->iniciar(configuracao());
        }
        if (momento == Momento::CedoDemais) {
            // Asked once while the state still processed it: the note waits, then is asked again.
            const QString onde = QStringLiteral(" FROM nfce WHERE Chave = '%1'").arg(chaveNormal);
            QTRY_COMPARE_WITH_TIMEOUT(
                LojaFiscal::valor(QStringLiteral("SELECT CONCAT(Estatus, Pendencia, '|', "
                                                 "COALESCE(CStat, 0))") + onde),
                QStringLiteral("pendente|217"), 30000);
            sefaz().responderConsulta(chaveNormal, 0);
        }
        if (momento == Momento::RejeitadaNoCaixa) {
            // The manager corrects the cause and the note is rebuilt under its number.
            const int nota = inteiro(
                QStringLiteral("SELECT NotaID FROM nfce WHERE Chave = '%1'").arg(chaveNormal));
            QCOMPARE(LojaFiscal::valor(QStringLiteral("SELECT Estatus FROM nfce WHERE NotaID = %1")
                                           .arg(nota)),
                     QStringLiteral("rejeitada"));
            Connection gerente(DM->Conn.settings());
            gerente.open();
            StandardShop::instance().loginOn(gerente, StandardShop::instance().gerenteNome,
                                             StandardShop::instance().gerenteSenha);
            TNFCeController c;
            c.NFCeModel().Conexao = &gerente;
            const QString erro = c.RefazerRejeitada(nota);
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QVERIFY(LojaFiscal::valor(QStringLiteral("SELECT Chave FROM nfce WHERE NotaID = %1")
                                          .arg(nota)) != chaveNormal); // a new key
        }
        QTRY_COMPARE_WITH_TIMEOUT(porResolver(), 0, 40000);
        daLoja.reset();

        const QString doDia =
            QStringLiteral(" FROM pedido_venda v WHERE v.Codigo >= %1 AND v.Estatus = 'FINALIZADO'")
                .arg(primeiro);
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*)") + doDia), 4);
        const QString denegada =
            QStringLiteral(" EXISTS (SELECT 1 FROM nfce n WHERE n.CodPedido = v.Codigo AND n.") +
            kDenegada + QLatin1Char(')');
        const int semNotaHoje =
            inteiro(QStringLiteral("SELECT COUNT(*)") + doDia +
                    QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM nfce n WHERE "
                                   "n.CodPedido = v.Codigo AND n.Estatus = 'autorizada') AND NOT") +
                    denegada);
        const int denegadasHoje = inteiro(QStringLiteral("SELECT COUNT(*)") + doDia +
                                          QStringLiteral(" AND") + denegada);
        // Two authorised notes of one sale, neither cancelled.
        const int duasHoje =
            inteiro(QStringLiteral("SELECT COUNT(*)") + doDia +
                    QStringLiteral(" AND (SELECT COUNT(*) FROM nfce n WHERE n.CodPedido = "
                                   "v.Codigo AND n.Estatus = 'autorizada') > 1"));
        const int saltadosHoje = numerosSemProposta();
        // Notes still waiting for the state (past the day's end they pass its deadline).
        const int contingenciaHoje = inteiro(
            QStringLiteral("SELECT COUNT(*) FROM nfce WHERE TpEmis = 9 AND Estatus <> 'autorizada' "
                           "AND NOT (") + kDenegada + QLatin1Char(')'));
        semNota += semNotaHoje;
        denegadas += denegadasHoje;
        duasAutorizadas += duasHoje;
        saltados = saltadosHoje; // over the whole series so far
        contingenciaSemAutorizar = contingenciaHoje;
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join(QLatin1Char('\n'))));
        QCOMPARE(semNotaHoje, 0);
        QCOMPARE(duasHoje, 0);
        QCOMPARE(saltadosHoje, 0);
        QCOMPARE(contingenciaHoje, 0);
        QCOMPARE(denegadasHoje, momento == Momento::DenegadaNaFila ? 1 : 0);
        if (momento == Momento::RejeitadaNoCaixa)
            return; // the day never went offline
        // The fault was met: the day went offline.
        QVERIFY(
            inteiro(QStringLiteral("SELECT COUNT(*) FROM nfce WHERE TpEmis = 9 AND CodPedido >= %1")
                        .arg(primeiro)) > 0);
    }
};

QTEST_MAIN(TestFalhasNFCe)
#include "test_falhas_nfce.moc"
