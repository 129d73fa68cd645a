// The cash drawer and the second copy of the last receipt, on the real till against the test
// server with the printer captured through a file: port: the pulse with a cash sale and never
// with a card-only one, F8 under a supervisor's consent that the server records and consumes,
// F9 printing the register's last finalised sale as stored without writing anything, and a
// printer that never answers holding the till for its bounded wait only.
#include "kit/Session.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "support/ImpressoraMuda.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

const QString kLivre = QStringLiteral("Caixa Livre");
const QString kEmAndamento = QStringLiteral("A venda está em Andamento.");
const QString kLoginInvalido = QStringLiteral("Login ou senha inválido.");
const QString kSemPermissao = QStringLiteral("Este login não tem permissão!");
const QString kSemConsentimento = QStringLiteral("Operação não autorizada pelo supervisor.");
const QString kErroCupom = QStringLiteral("Erro ao gerar o Cupom!");
const QString kNaoAbriu = QStringLiteral("Não foi possível abrir a gaveta: ");

const QString kCaixa12 = QStringLiteral("7894900011517");  // box of 12 at 2,50 a unit: 30,00
const QString kBiscoito = QStringLiteral("7891000053508"); // one unit at 4,00

// The default pulse: ESC p, pin 2, 100 ms on, 200 ms off.
const QByteArray kPulso("\x1Bp\x00\x32\x64", 5);

// Payment steps of the payment window for the 34,00 sale.
const QStringList kDinheiro50{"F1", "50", "Tab", "F11"};            // change 16,00
const QStringList kDinheiroEDebito{"F1", "20", "Tab", "14", "F11"}; // 20,00 + 14,00
const QStringList kDebito{"F5"};

QString valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

int aberturas() {
    return valor(QStringLiteral("SELECT COUNT(*) FROM gaveta_abertura")).toInt();
}

// SP_AbrirGaveta on `c` for register `caixa`: "" when recorded, else the server's refusal.
QString abrirNoServidor(Connection& c, int caixa) {
    const StandardShop& shop = StandardShop::instance();
    try {
        Call(c, QStringLiteral("Call SP_AbrirGaveta (:Caixa,:Motivo,:CodEmpresa,:CodCnpj)"))
            .setInt(QStringLiteral("Caixa"), caixa)
            .setString(QStringLiteral("Motivo"), QStringLiteral("TROCO"))
            .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj)
            .exec();
        return {};
    } catch (const DbError& e) {
        return e.message();
    }
}

} // namespace

class TestGaveta : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    QTemporaryDir dir;
    QString captura;

    void tecla(Qt::Key k) { QTest::keyClick(alvo(frm), k); }

    void abrirTela() {
        mostrarTelaCaixa(frm);
    }

    void fecharTela() {
        fecharTelaCaixa(frm);
    }

    QByteArray lerCaptura() const {
        QFile f(captura);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A box and a biscuit (34,00) rung up and paid with `passos`; the receipt asked for or not.
    // Returns the sale's number.
    int vender(const QStringList& passos, bool cupom) {
        tecla(Qt::Key_F2);
        if (frm->PnPesquisar->text() == kLivre)
            return 0;
        for (const QString& codigo : {kCaixa12, kBiscoito}) {
            QTest::keyClicks(frm->EdtCodBarras, codigo);
            QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        }
        if (frm->EdtTotalPedido->text() != QStringLiteral("34,00"))
            return 0;
        const int pedido = frm->EdtCodigo->text().toInt();
        dlg.queueAsk(cupom ? Button::Yes : Button::No);
        Modais modais({pagar(passos)});
        tecla(Qt::Key_F7);
        return modais.pendentes() == 0 ? pedido : 0;
    }

    // The till active again after a modal window closed (a window manager does this).
    void reativar() {
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm));
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        shop.loginAsManager(*dm); // the manager opens the register
        TCaixaController abre;
        abre.CaixaModel().CaixaId = shop.caixaId;
        abre.CaixaModel().CodFunc = shop.operadorId;
        abre.CaixaModel().ValorInicial = 100;
        QVERIFY(abre.AbrirCaixa());
        TestDatabase& db = TestDatabase::instance();
        db.createProduct(shop.empresa, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0, kCaixa12,
                         QStringLiteral("CX"), 12);
        db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
        captura = dir.filePath(QStringLiteral("impressora.bin"));
    }

    void init() {
        dlg.clear();
        AppConfig::Impressora& imp = appConfig().impressora;
        imp = AppConfig::Impressora{};
        imp.porta = QStringLiteral("file:") + captura;
        imp.tempoLimite = 2;
        QFile::remove(captura);
        // A fresh session with the cashier alone: no consent left from an earlier login.
        const StandardShop& shop = StandardShop::instance();
        DM->Conn.close();
        shop.loginAsCashier(*dm);
        abrirTela();
    }

    void cleanup() { fecharTela(); }

    // A sale with cash opens the drawer (as its receipt starts printing, or alone); a card-only
    // sale or a drawer turned off sends no pulse.
    void vendaAbreGaveta_data() {
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<bool>("cupom");
        QTest::addColumn<bool>("gaveta"); // [Impressora] Gaveta
        QTest::addColumn<bool>("pulso");
        QTest::newRow("cash with receipt") << kDinheiro50 << true << true << true;
        QTest::newRow("cash without receipt: the pulse alone")
            << kDinheiro50 << false << true << true;
        QTest::newRow("cash and debit") << kDinheiroEDebito << false << true << true;
        QTest::newRow("debit with receipt: no pulse") << kDebito << true << true << false;
        QTest::newRow("debit without receipt: nothing sent") << kDebito << false << true << false;
        QTest::newRow("drawer turned off") << kDinheiro50 << true << false << false;
    }

    void vendaAbreGaveta() {
        QFETCH(QStringList, passos);
        QFETCH(bool, cupom);
        QFETCH(bool, gaveta);
        QFETCH(bool, pulso);
        appConfig().impressora.gaveta = gaveta;

        const int pedido = vender(passos, cupom);
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QCOMPARE(
            valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1").arg(pedido)),
            QStringLiteral("FINALIZADO"));

        const QByteArray bytes = lerCaptura();
        QCOMPARE(bytes.count(kPulso), pulso ? 1 : 0);
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(bytes);
        if (!cupom) {
            // Without a receipt the printer gets the pulse and nothing else.
            QCOMPARE(bytes.toHex(' '), pulso ? kPulso.toHex(' ') : QByteArray());
            return;
        }
        QCOMPARE(docs.size(), 1);
        QVERIFY(docs[0].lines.contains(QStringLiteral("Valor Total:R$") + QString(26, u' ') +
                                       QStringLiteral("34,00")));
        if (pulso) // the drawer opens as the receipt starts: before its first reset
            QVERIFY(bytes.indexOf(kPulso) < bytes.indexOf(QByteArray("\x1B@")));
    }

    // F8 on a free till: the supervisor window first; the manager's consent lets the server
    // record the opening (who, why, which register and movement) and then the drawer opens.
    // Without the consent nothing is recorded and nothing sent.
    void gavetaManual_data() {
        QTest::addColumn<Supervisor>("supervisor");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<bool>("abre");
        QTest::newRow("the manager consents") << Supervisor::Gerente << QStringList{} << true;
        QTest::newRow("a cashier's login is no consent")
            << Supervisor::NaoGerente << QStringList{kLoginInvalido, kSemPermissao} << false;
        QTest::newRow("wrong password, then the close box")
            << Supervisor::SenhaErrada << QStringList{kLoginInvalido, kSemPermissao} << false;
        QTest::newRow("empty reason refused, then Esc")
            << Supervisor::MotivoVazio
            << QStringList{QStringLiteral("Preencha o campo motivo."), kSemPermissao} << false;
    }

    void gavetaManual() {
        QFETCH(Supervisor, supervisor);
        QFETCH(QStringList, mensagens);
        QFETCH(bool, abre);
        const StandardShop& shop = StandardShop::instance();
        QCOMPARE(frm->BtnGaveta->text(), QStringLiteral("F8 - Abrir Gaveta"));
        const int antes = aberturas();
        {
            Modais modais({::supervisor(supervisor)});
            tecla(Qt::Key_F8);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(textos(dlg.messages()), mensagens);
        QCOMPARE(aberturas(), antes + (abre ? 1 : 0));
        QCOMPARE(lerCaptura().toHex(' '), abre ? kPulso.toHex(' ') : QByteArray());
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(), shop.operadorNome);
        if (!abre)
            return;
        const QString ultima = QStringLiteral(
            "SELECT CONCAT_WS('|', a.CodEmpresa, a.CaixaID, a.Usuario, a.Motivo, "
            "a.MovimentoID = m.MovimentoID, TIMESTAMPDIFF(SECOND, a.DataHora, NOW()) < 60) "
            "FROM gaveta_abertura a JOIN caixa_movimento m ON m.CaixaID = a.CaixaID AND "
            "m.Aberto = 1 ORDER BY a.AberturaID DESC LIMIT 1");
        QCOMPARE(valor(ultima), QStringLiteral("%1|%2|%3|CLIENTE DESISTIU|1|1")
                                    .arg(shop.empresa)
                                    .arg(shop.caixaId)
                                    .arg(shop.operadorId));
        // The consent served this opening only.
        QCOMPARE(abrirNoServidor(DM->Conn, shop.caixaId), kSemConsentimento);
        QCOMPARE(aberturas(), antes + 1);
    }

    // With the drawer turned off F8 says so and asks no supervisor; nothing is recorded.
    void gavetaDesligada() {
        appConfig().impressora.gaveta = false;
        const int antes = aberturas();
        {
            Modais nenhuma;
            tecla(Qt::Key_F8);
        }
        QCOMPARE(
            textos(dlg.messages()),
            QStringList{QStringLiteral("A gaveta está desligada na configuração da impressora.")});
        QCOMPARE(aberturas(), antes);
        QVERIFY(!QFile::exists(captura));
    }

    // The server holds the consent: without one the procedure refuses; a refusal (a closed
    // register) leaves the consent for the next use; one use consumes it.
    void consentimentoNoServidor() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        const int fechado = db.createRegister(shop.empresa, QStringLiteral("CAIXA FECHADO"));
        const int antes = aberturas();
        QCOMPARE(abrirNoServidor(DM->Conn, shop.caixaId), kSemConsentimento);
        shop.loginAsManager(*dm); // the till's supervisor step: the manager, then the cashier
        shop.loginAsCashier(*dm);
        QCOMPARE(abrirNoServidor(DM->Conn, fechado), QStringLiteral("O caixa está fechado."));
        QCOMPARE(abrirNoServidor(DM->Conn, shop.caixaId), QString());
        QCOMPARE(abrirNoServidor(DM->Conn, shop.caixaId), kSemConsentimento);
        QCOMPARE(aberturas(), antes + 1);
        QVERIFY(lerCaptura().isEmpty()); // the server alone opens no drawer
    }

    // F8 and F9 belong to a free till: during a sale they only say so.
    void teclasSoComCaixaLivre() {
        tecla(Qt::Key_F2);
        QCOMPARE(frm->PnPesquisar->text(), QStringLiteral("Venda em Andamento"));
        const int antes = aberturas();
        {
            Modais nenhuma;
            tecla(Qt::Key_F8);
            tecla(Qt::Key_F9);
        }
        QCOMPARE(textos(dlg.messages()), (QStringList{kEmAndamento, kEmAndamento}));
        QCOMPARE(dlg.messages().first().icon, Dialogs::Icon::Warning);
        QCOMPARE(aberturas(), antes);
        QVERIFY(!QFile::exists(captura));
    }

    // F9 prints the register's last finalised sale again from what the server stored: the
    // receipt as first printed, marked "SEGUNDA VIA" under the header, with the sale's stored
    // moment; the database is left exactly as it was.
    void reimpressao_data() {
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QStringList>("bloco"); // the payment lines, as stored
        auto linha = [](const char* rotulo, const char* valor) {
            return QString::fromUtf8(rotulo).leftJustified(40) + QString::fromUtf8(valor);
        };
        QTest::newRow("cash 50,00 with change")
            << kDinheiro50
            << QStringList{linha("Dinheiro:R$", "50,00"), linha("Troco:R$", "-16,00"),
                           linha("TotalPago:R$", "34,00"), "Pagamento:Dinheiro"};
        QTest::newRow("cash and debit")
            << kDinheiroEDebito
            << QStringList{linha("Dinheiro:R$", "20,00"), linha("Debito:R$", "14,00"),
                           "Pagamento:Dinheiro", "Pagamento:Debito"};
    }

    void reimpressao() {
        QFETCH(QStringList, passos);
        QFETCH(QStringList, bloco);
        QCOMPARE(frm->BtnReimprimir->text(), QStringLiteral("F9 - Reimprimir Cupom"));
        appConfig().impressora.gaveta = false; // the receipts alone
        const int pedido = vender(passos, true);
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        const QList<DecodedPrint> primeira = PosPrinterDecoder::decodeDocuments(lerCaptura());
        QCOMPARE(primeira.size(), 1);
        QFile::remove(captura);
        reativar();
        dlg.clear();

        TestDatabase& db = TestDatabase::instance();
        const QString antes = db.tableChecksums();
        {
            Modais nenhuma;
            tecla(Qt::Key_F9);
        }
        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(db.tableChecksums(), antes);
        QCOMPARE(frm->PnPesquisar->text(), kLivre);

        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(lerCaptura());
        QCOMPARE(docs.size(), 1);
        const DecodedPrint& via = docs[0];
        QCOMPARE(via.fullCuts, 1);
        // Under the company header (two empty lines, three company lines, a rule), in bold.
        QCOMPARE(via.lines.value(6), QString(18, u' ') + QStringLiteral("SEGUNDA VIA"));
        QCOMPARE(via.marked.value(6), QString(18, u' ') + QStringLiteral("<n>SEGUNDA VIA</n>"));
        QStringList sem = via.lines;
        sem.removeAt(6);
        // Data/Hora: the moment the server stored for the sale.
        const QString momento =
            valor(QStringLiteral("SELECT DATE_FORMAT(DataFinalizacao, '%d/%m/%Y %H:%i:%s') FROM "
                                 "pedido_venda WHERE Codigo = %1")
                      .arg(pedido));
        QCOMPARE(sem.value(10).trimmed(), QStringLiteral("Data/Hora: ") + momento);
        // Everything else as first printed: items, totals, payment block, operator, register.
        QStringList original = primeira[0].lines;
        QCOMPARE(sem.size(), original.size());
        sem[10] = original[10] = QString();
        QCOMPARE(sem, original);
        QCOMPARE(sem.value(8).trimmed(), QStringLiteral("Controle Nº: %1").arg(pedido));
        const qsizetype inicio = sem.indexOf(bloco.first());
        QVERIFY2(inicio > 0, qPrintable(sem.join(u'\n')));
        QCOMPARE(sem.mid(inicio, bloco.size()), bloco);
    }

    // A register without a finalised sale (whatever the other registers sold) prints nothing.
    void reimpressaoSemVenda() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        QVERIFY(db.adminValue(QStringLiteral("SELECT COUNT(*) FROM pedido_venda WHERE Estatus = "
                                             "'FINALIZADO'"))
                    .toInt() > 0);
        const int caixa = db.createRegister(shop.empresa, QStringLiteral("CAIXA 03"));
        db.createUser(shop.empresa, QStringLiteral("CAIXA3"), QStringLiteral("caixa333"), false,
                      caixa);
        shop.loginAsManager(*dm);
        TCaixaController abre;
        abre.CaixaModel().CaixaId = caixa;
        abre.CaixaModel().ValorInicial = 50;
        QVERIFY(abre.AbrirCaixa());
        fecharTela();
        shop.loginAs(*dm, QStringLiteral("CAIXA3"), QStringLiteral("caixa333"));
        abrirTela();
        QCOMPARE(frm->lblNomeCaixa->text(), QStringLiteral("CAIXA 03"));

        const QString antes = db.tableChecksums();
        tecla(Qt::Key_F9);
        QCOMPARE(textos(dlg.messages()),
                 QStringList{QStringLiteral("Nenhuma venda finalizada neste caixa.")});
        QCOMPARE(dlg.messages().first().icon, Dialogs::Icon::Information);
        QVERIFY(!QFile::exists(captura));
        QCOMPARE(db.tableChecksums(), antes);
    }

    // A printer that never answers holds the till for its bounded wait (1 s here), then one
    // message; what was stored stays stored and the till goes on.
    void impressoraMuda_data() {
        QTest::addColumn<QString>("acao"); // "venda", "gaveta" (F8), "reimpressao" (F9)
        QTest::addColumn<bool>("cupom");
        QTest::addColumn<QString>("mensagem"); // the message, or its beginning
        QTest::newRow("cash sale with receipt") << "venda" << true << kErroCupom;
        QTest::newRow("cash sale without receipt") << "venda" << false << kNaoAbriu;
        QTest::newRow("F8 with the manager's consent") << "gaveta" << false << kNaoAbriu;
        QTest::newRow("F9") << "reimpressao" << false << kErroCupom;
    }

    void impressoraMuda() {
        QFETCH(QString, acao);
        QFETCH(bool, cupom);
        QFETCH(QString, mensagem);
        ImpressoraMuda muda;
        QVERIFY(!muda.porta().isEmpty());
        appConfig().impressora.porta = muda.porta();
        appConfig().impressora.tempoLimite = 1;
        const int antes = aberturas();

        QElapsedTimer relogio;
        relogio.start();
        int pedido = 0;
        if (acao == u"venda") {
            pedido = vender(kDinheiro50, cupom);
            QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        } else {
            Modais modais(acao == u"gaveta" ? QList<Modais::Passo>{supervisor(Supervisor::Gerente)}
                                            : QList<Modais::Passo>{});
            tecla(acao == u"gaveta" ? Qt::Key_F8 : Qt::Key_F9);
            QCOMPARE(modais.pendentes(), 0);
        }
        const qint64 decorrido = relogio.elapsed();
        // Bounded by the printer's wait (1 s), never by the system's connect time-out (minutes).
        QVERIFY2(decorrido < 10000, qPrintable(QString::number(decorrido)));

        const auto mensagens = dlg.messages();
        QCOMPARE(mensagens.size(), 1);
        QVERIFY2(mensagens[0].text.startsWith(mensagem), qPrintable(mensagens[0].text));
        if (mensagem == kNaoAbriu)
            QCOMPARE(mensagens[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QVERIFY(frm->BtnIncluir->isEnabled());
        if (pedido > 0)
            QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1")
                               .arg(pedido)),
                     QStringLiteral("FINALIZADO"));
        QCOMPARE(aberturas(), antes + (acao == u"gaveta" ? 1 : 0));
    }
};

QTEST_MAIN(TestGaveta)
#include "test_gaveta.moc"
