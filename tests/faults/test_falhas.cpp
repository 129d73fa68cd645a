// Faults: a till's day (sale start, three items, payment and write-off, a withdrawal, the closing)
// against a server of this test alone, reached through a relay that cuts the connection at one
// moment of the day and meanwhile kills the server with SIGKILL and starts it again. The cut
// comes either before the command reaches the server or after the server answered it (the answer
// never arrives). After each day the database must hold the sale once with its three items, its
// payment split and its stock write-off once, the withdrawal once, and a closing whose totals
// are the sales. The tally of moments tried, sales lost and sales duplicated is printed at the
// end. Also: what a till that died leaves on its register is settled at the next sale start, a
// ring-up while the server stays down is read back before the next step, and a withdrawal whose
// outcome stayed unknown is recorded once when saved again.
#include "kit/Session.h"
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "controllers/USangriaController.h"
#include "data/Call.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "support/Modais.h"
#include "support/ProxyFalhas.h"
#include "support/ServidorPrivado.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <cstdio>

namespace {

using Button = Dialogs::Button;
using Corte = ProxyFalhas::Corte;

enum class Etapa { InicioVenda, Item, Pagamento, Baixa, Sangria, Fechamento };

const QString kLivre = QStringLiteral("Caixa Livre");
const QString kAndamento = QStringLiteral("Venda em Andamento");
const QString kItemNaoRegistrado = QStringLiteral(
    "Não foi possível registrar o item. Verifique a conexão e passe o produto novamente.");
const QString kPagamentoNaoGravado = QStringLiteral(
    "Não foi possível gravar o pagamento. A venda continua em andamento; tente novamente.");
const QString kVendaNaoIniciada = QStringLiteral(
    "Não foi possível iniciar a venda. Verifique a conexão e se o caixa está aberto, e tente "
    "novamente.");
const QString kItemIncerto = QStringLiteral(
    "A conexão com o servidor caiu e não foi possível conferir se o item foi registrado. A venda "
    "será conferida com o servidor antes do próximo passo.");

// The day's three products: barcode, price.
struct Produto {
    QString codigo;
    double preco;
};
const Produto kProdutos[] = {{QStringLiteral("7891000100017"), 4.5},
                             {QStringLiteral("7891000100024"), 12.9},
                             {QStringLiteral("7891000100031"), 7.25}};
constexpr double kTotalDia = 4.5 + 12.9 + 7.25;
constexpr double kSangria = 10;

// First column of the first row of an admin query (the private server, directly).
qint64 numero(const QString& sql)
{
    const ResultData r = Call(TestDatabase::instance().adminConnection(), sql).open();
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toLongLong();
}

double valor(const QString& sql)
{
    const ResultData r = Call(TestDatabase::instance().adminConnection(), sql).open();
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toDouble();
}

// The test's own server: a static made before TestDatabase's, so it stops after that one has
// dropped its database.
ServidorPrivado& servidorDoTeste()
{
    static ServidorPrivado s;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(Etapa)
Q_DECLARE_METATYPE(ProxyFalhas::Corte)

class TestFalhas : public QObject {
    Q_OBJECT
    ServidorPrivado* servidor = nullptr;
    std::unique_ptr<ProxyFalhas> proxy;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    int tentados = 0, perdidas = 0, duplicadas = 0;

    const StandardShop& loja() const { return StandardShop::instance(); }
    void tecla(Qt::Key k) { QTest::keyClick(alvo(frm), k); }

    void passar(const QString& codigo)
    {
        frm->activateWindow();
        frm->EdtCodBarras->setFocus();
        frm->EdtCodBarras->selectAll();
        QTest::keyClicks(frm->EdtCodBarras, codigo);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
    }

    // F7, debit for the whole amount, no receipt.
    void pagar()
    {
        dlg.queueAsk(Button::No);
        Modais modais({[](QWidget* m) {
            auto* w = qobject_cast<TFrmTipoPagamento*>(m);
            QVERIFY2(w, "a janela de pagamento era esperada");
            QTest::keyClick(alvo(w), Qt::Key_F5);
        }});
        frm->activateWindow();
        tecla(Qt::Key_F7);
        QCOMPARE(modais.pendentes(), 0);
    }

    // The manager opens and closes the register; the cashier is logged in again after.
    bool comoGerente(const std::function<bool()>& acao)
    {
        loja().loginAsManager(*dm);
        const bool ok = acao();
        loja().loginAsCashier(*dm);
        return ok;
    }

    bool abrirCaixa()
    {
        return comoGerente([this] {
            TCaixaController c;
            c.CaixaModel().CaixaId = loja().caixaId;
            c.CaixaModel().CodFunc = loja().operadorId;
            c.CaixaModel().ValorInicial = 100;
            return c.AbrirCaixa();
        });
    }

    bool sangria()
    {
        // The supervisor's consent: the manager's login, then the cashier's again.
        comoGerente([] { return true; });
        TSangriaController c;
        TSangriaModel& m = c.SangriaModel();
        m.DataHora = TDateTime::now();
        m.Valor = kSangria;
        m.Motivo = QStringLiteral("TROCO PARA O COFRE");
        m.Operador = loja().gerenteId;
        m.Caixa = loja().caixaId;
        return c.inserir();
    }

    // The closing with the server's totals as the counted amounts.
    bool fechar()
    {
        return comoGerente([this] {
            TCaixaController c;
            TCaixaModel& m = c.CaixaModel();
            m.CaixaId = loja().caixaId;
            c.ResumoFinanceiro();
            m.ValorFinal =
                m.Dinheiro + m.Debito + m.Credito + m.Pix + m.Outros - (m.Sangria + m.Troco);
            return c.FecharCaixa();
        });
    }

    int movimentoAberto() const
    {
        return int(numero(QStringLiteral("SELECT MovimentoID FROM caixa_movimento WHERE CaixaID = %1 "
                                         "AND DataFechamento IS NULL")
                              .arg(loja().caixaId)));
    }

    void abrirTela()
    {
        const StandardShop& shop = loja();
        shop.loginAsCashier(*dm);
        frm = new TFrmPedido;
        FrmPedido = frm;
        frm->Timer2->stop(); // the indicator stays as it is: the test decides when the server is up
        frm->show();
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm));
    }

    void armar(const QByteArray& trecho, Corte corte, bool reiniciar = true)
    {
        proxy->armar(trecho, corte, [this, reiniciar] {
            servidor->matar();
            if (reiniciar)
                servidor->iniciar();
        });
    }

private slots:
    void initTestCase()
    {
        servidor = &servidorDoTeste();
        servidor->usarNosTestes();
        const StandardShop& shop = loja();
        dm = shop.makeDataModule();
        proxy = std::make_unique<ProxyFalhas>(servidor->porta());
        ConnectionSettings s = DM->Conn.settings();
        s.socket.clear();
        s.host = QStringLiteral("127.0.0.1");
        s.port = proxy->porta();
        DM->Conn.close();
        DM->Conn.setSettings(s);
        DM->Conn.open();
        appConfig().banco.socket.clear();
        appConfig().banco.servidor = s.host;
        appConfig().banco.porta = s.port;
        appConfig().impressora.porta = QStringLiteral("file:/dev/null");

        TestDatabase& db = TestDatabase::instance();
        for (const Produto& p : kProdutos)
            db.createProduct(shop.empresa, QStringLiteral("PRODUTO %1").arg(p.codigo.right(3)),
                             p.preco, 0, p.codigo);
    }

    void init()
    {
        dlg.clear();
        Venda::Quantidade = 0;
    }

    void cleanup()
    {
        proxy->desarmar();
        delete frm;
        frm = nullptr;
        FrmPedido = nullptr;
        if (movimentoAberto() != 0)
            fechar();
    }

    void cleanupTestCase()
    {
        std::printf("fault tally: moments tried %d, sales lost %d, sales duplicated %d\n", tentados,
                    perdidas, duplicadas);
        std::fflush(stdout);
        dm.reset();
        proxy.reset();
    }

    void umDia_data()
    {
        QTest::addColumn<Etapa>("etapa");
        QTest::addColumn<QByteArray>("trecho");
        QTest::addColumn<Corte>("corte");
        const QByteArray inicio = "SP_InserirPedidoVenda";
        const QByteArray item = "SP_InserirItemPedidoVenda";
        const QByteArray pagamento = "SP_AlterarPedidoVenda";
        const QByteArray baixa = "sp_BaixaEstoque";
        const QByteArray sangria = "Sp_InserirSangria";
        const QByteArray fechamento = "SP_FechamentoCaixa";
        QTest::newRow("sale start never reaches the server") << Etapa::InicioVenda << inicio << Corte::AntesDoServidor;
        QTest::newRow("sale start stored, answer lost") << Etapa::InicioVenda << inicio << Corte::SemResposta;
        QTest::newRow("item insert never reaches the server") << Etapa::Item << item << Corte::AntesDoServidor;
        QTest::newRow("item insert stored, answer lost") << Etapa::Item << item << Corte::SemResposta;
        QTest::newRow("payment call never reaches the server") << Etapa::Pagamento << pagamento << Corte::AntesDoServidor;
        QTest::newRow("payment stored, answer lost") << Etapa::Pagamento << pagamento << Corte::SemResposta;
        QTest::newRow("between payment and write-off") << Etapa::Baixa << baixa << Corte::AntesDoServidor;
        QTest::newRow("write-off done, answer lost") << Etapa::Baixa << baixa << Corte::SemResposta;
        QTest::newRow("withdrawal never reaches the server") << Etapa::Sangria << sangria << Corte::AntesDoServidor;
        QTest::newRow("withdrawal stored, answer lost") << Etapa::Sangria << sangria << Corte::SemResposta;
        QTest::newRow("closing never reaches the server") << Etapa::Fechamento << fechamento << Corte::AntesDoServidor;
        QTest::newRow("closing stored, answer lost") << Etapa::Fechamento << fechamento << Corte::SemResposta;
    }

    void umDia()
    {
        QFETCH(Etapa, etapa);
        QFETCH(QByteArray, trecho);
        QFETCH(Corte, corte);
        ++tentados;
        QVERIFY(abrirCaixa());
        const int movimento = movimentoAberto();
        QVERIFY(movimento > 0);
        abrirTela();
        auto armarSe = [&](Etapa e) {
            if (etapa == e)
                armar(trecho, corte);
        };

        // Sale start; when it failed the operator presses F2 again.
        armarSe(Etapa::InicioVenda);
        tecla(Qt::Key_F2);
        if (etapa == Etapa::InicioVenda) {
            QVERIFY(proxy->disparado());
            QVERIFY2(dlg.hasMessage(kVendaNaoIniciada), qPrintable(dlg.describe()));
            QCOMPARE(frm->PnPesquisar->text(), kLivre);
            dlg.clear();
            tecla(Qt::Key_F2);
        }
        QVERIFY2(frm->BtnPagamento->isEnabled(), qPrintable(dlg.describe()));
        const int pedido = frm->EdtCodigo->text().toInt();
        QVERIFY(pedido > 0);

        // Three items; one the till reports as not stored is scanned again.
        for (const Produto& p : kProdutos) {
            if (&p == &kProdutos[1])
                armarSe(Etapa::Item);
            passar(p.codigo);
            if (dlg.hasMessage(kItemNaoRegistrado)) {
                QCOMPARE(etapa, Etapa::Item);
                QCOMPARE(corte, Corte::AntesDoServidor);
                dlg.clear();
                passar(p.codigo);
            }
        }
        QVERIFY2(dlg.expectNone(), qPrintable(dlg.describe()));
        QCOMPARE(DM->CdsItemPedido.rowCount(), 3);
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("24,65"));
        QCOMPARE(Venda::TotalPedido, kTotalDia);

        // Payment; one the till reports as not stored is made again.
        armarSe(Etapa::Pagamento);
        armarSe(Etapa::Baixa);
        pagar();
        if (dlg.hasMessage(kPagamentoNaoGravado)) {
            QCOMPARE(etapa, Etapa::Pagamento);
            QCOMPARE(frm->PnPesquisar->text(), kAndamento);
            QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("24,65"));
            dlg.clear();
            pagar();
        }
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QVERIFY2(!dlg.hasMessage(kPagamentoNaoGravado), qPrintable(dlg.describe()));

        // The withdrawal and the closing, each tried again once when it reports failure.
        armarSe(Etapa::Sangria);
        QVERIFY(sangria() || sangria());
        armarSe(Etapa::Fechamento);
        QVERIFY(fechar() || fechar());
        QVERIFY(proxy->disparado());
        QCOMPARE(movimentoAberto(), 0);

        // What the server holds.
        const QString doMovimento = QStringLiteral(" FROM pedido_venda WHERE MovimentoID = %1").arg(movimento);
        const qint64 vendas = numero(QStringLiteral("SELECT COUNT(*)") + doMovimento +
                                     QStringLiteral(" AND Estatus = 'FINALIZADO'"));
        qint64 faltam = 0, sobram = 0;
        for (const Produto& p : kProdutos) {
            const qint64 n = numero(QStringLiteral(
                                        "SELECT COUNT(*) FROM pedido_item i JOIN pedido_venda v ON "
                                        "v.Codigo = i.CodPedido WHERE v.MovimentoID = %1 AND "
                                        "v.Estatus = 'FINALIZADO' AND i.CodBarras = '%2'")
                                        .arg(movimento)
                                        .arg(p.codigo));
            faltam += qMax<qint64>(0, 1 - n);
            sobram += qMax<qint64>(0, n - 1);
        }
        const qint64 baixas = numero(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento e JOIN "
                                                    "pedido_venda v ON v.Codigo = e.CodPedido "
                                                    "WHERE v.MovimentoID = %1")
                                         .arg(movimento));
        const bool perdida = vendas < 1 || faltam > 0 || baixas < 3;
        const bool duplicada = vendas > 1 || sobram > 0 || baixas > 3;
        perdidas += perdida ? 1 : 0;
        duplicadas += duplicada ? 1 : 0;
        QCOMPARE(vendas, 1);
        QCOMPARE(faltam, 0);
        QCOMPARE(sobram, 0);
        QCOMPARE(baixas, 3);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*)") + doMovimento +
                        QStringLiteral(" AND Estatus = 'ABERTO'")),
                 0);
        QCOMPARE(numero(QStringLiteral("SELECT Estatus = 'FINALIZADO' AND EstoqueBaixado = 1 AND "
                                       "Debito = 24.65 AND Dinheiro + Credito + Pix + Cheque + "
                                       "Outros + Troco = 0 AND TotalPedido = 24.65 FROM "
                                       "pedido_venda WHERE Codigo = %1")
                            .arg(pedido)),
                 1);
        // Every product's balance is its ledger.
        QCOMPARE(numero(QStringLiteral(
                     "SELECT COUNT(*) FROM produto p WHERE p.CodEmpresa = %1 AND p.EstoqueAtual <> "
                     "(SELECT COALESCE(SUM(e.Quantidade), 0) FROM estoque_movimento e WHERE "
                     "e.Produto = p.Codigo)")
                     .arg(loja().empresa)),
                 0);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM sangria WHERE MovimentoID = %1").arg(movimento)), 1);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM caixa_movimento WHERE MovimentoID = %1 AND "
                                       "DataFechamento IS NOT NULL AND SistemaDebito = 24.65 AND "
                                       "Debito = 24.65 AND SistemaSangria = %2 AND Sangria = %2 AND "
                                       "SistemaDinheiro = 0 AND ABS(ValorFinal - (24.65 - %2)) < 1e-9")
                            .arg(movimento)
                            .arg(kSangria)),
                 1);
    }

    // Tills that died left on the register: an order paid whose stock was never written off, an
    // open order with an item, and an empty open order (a sale start whose answer was lost).
    // The next sale start on the register writes the first off, cancels the second and removes
    // the third; the closing counts the paid ones only.
    void sobrasDeUmaCaixaQueCaiu()
    {
        QVERIFY(abrirCaixa());
        const int movimento = movimentoAberto();
        TestDatabase& db = TestDatabase::instance();
        const qint64 produto = numero(
            QStringLiteral("SELECT Produto FROM embalagem WHERE CodigoBarras = '%1'").arg(kProdutos[0].codigo));
        auto sobra = [&](const char* estatus, double pix, bool comItem) {
            db.adminExec(QStringLiteral(
                             "INSERT INTO pedido_venda (CodEmpresa, CaixaID, MovimentoID, Vendedor, Data, "
                             "TotalPedido, Pix, Estatus, UltimoItem, ConexaoID) VALUES (%1, %2, %3, %4, "
                             "NOW(), %5, %5, '%6', %7, 999999)")
                             .arg(loja().empresa)
                             .arg(loja().caixaId)
                             .arg(movimento)
                             .arg(loja().operadorId)
                             .arg(pix)
                             .arg(QLatin1String(estatus))
                             .arg(comItem ? 1 : 0));
            if (comItem)
                db.adminExec(QStringLiteral(
                                 "INSERT INTO pedido_item (CodPedido, CodItem, CodEmpresa, Produto, CodBarras, "
                                 "Quantidade, QuantTela, ValorUnitario, Total) SELECT MAX(Codigo), 1, %1, %2, "
                                 "'%3', 1, 1, %4, %4 FROM pedido_venda")
                                 .arg(loja().empresa)
                                 .arg(produto)
                                 .arg(kProdutos[0].codigo)
                                 .arg(kProdutos[0].preco));
            return numero(QStringLiteral("SELECT MAX(Codigo) FROM pedido_venda"));
        };
        const qint64 pago = sobra("FINALIZADO", kProdutos[0].preco, true);
        const qint64 comItem = sobra("ABERTO", 0, true);
        const qint64 vazio = sobra("ABERTO", 0, false);

        abrirTela();
        tecla(Qt::Key_F2);
        QVERIFY(frm->BtnPagamento->isEnabled());
        const int pedido = frm->EdtCodigo->text().toInt();
        QVERIFY(pedido > vazio);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM pedido_venda WHERE Codigo = %1").arg(vazio)), 0);
        QCOMPARE(numero(QStringLiteral("SELECT Estatus = 'CANCELADO' AND MotivoCancelamento = 'VENDA "
                                       "INTERROMPIDA' FROM pedido_venda WHERE Codigo = %1")
                            .arg(comItem)),
                 1);
        QCOMPARE(numero(QStringLiteral("SELECT EstoqueBaixado FROM pedido_venda WHERE Codigo = %1").arg(pago)), 1);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE CodPedido = %1").arg(pago)), 1);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento WHERE CodPedido = %1").arg(comItem)), 0);

        passar(kProdutos[1].codigo);
        pagar();
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QVERIFY(fechar());
        QCOMPARE(valor(QStringLiteral("SELECT SistemaPix + SistemaDebito FROM caixa_movimento WHERE "
                                      "MovimentoID = %1")
                           .arg(movimento)),
                 kProdutos[0].preco + kProdutos[1].preco);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento e JOIN pedido_venda v "
                                       "ON v.Codigo = e.CodPedido WHERE v.MovimentoID = %1")
                            .arg(movimento)),
                 2);
    }

    // The server stays down after a ring-up was sent: the till cannot tell, says so, and reads
    // the sale back before the next item; the item it had stored is there once.
    void servidorForaPorUmTempo()
    {
        QVERIFY(abrirCaixa());
        abrirTela();
        tecla(Qt::Key_F2);
        QVERIFY(frm->BtnPagamento->isEnabled());
        passar(kProdutos[0].codigo);
        armar("SP_InserirItemPedidoVenda", Corte::SemResposta, false);
        passar(kProdutos[1].codigo);
        QVERIFY(proxy->disparado());
        QVERIFY2(dlg.hasMessage(kItemIncerto), qPrintable(dlg.describe()));
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("4,50"));
        dlg.clear();
        // Still down: the next scan is refused before anything is sent.
        passar(kProdutos[2].codigo);
        QVERIFY(dlg.hasMessage(QStringLiteral("Sem conexão com a Internet. Operação não realizada.")));
        dlg.clear();
        QVERIFY(servidor->iniciar());
        passar(kProdutos[2].codigo);
        QVERIFY2(dlg.expectNone(), qPrintable(dlg.describe()));
        QCOMPARE(DM->CdsItemPedido.rowCount(), 3);
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("24,65"));
        pagar();
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM pedido_item i JOIN pedido_venda v ON "
                                       "v.Codigo = i.CodPedido WHERE v.Estatus = 'FINALIZADO' AND "
                                       "i.CodPedido = (SELECT MAX(Codigo) FROM pedido_venda)")),
                 3);
    }

    // A write that waits on a row lock past the till's read time-out: the till gives up on it
    // (twice: its resend waits too) while the server still runs it, and commits it once the
    // lock is gone. The item scanned again, the withdrawal saved again, go with the same key:
    // each is stored once.
    void esperaAlemDoTempo_data()
    {
        QTest::addColumn<Etapa>("etapa");
        QTest::newRow("item insert waits on the order's lock") << Etapa::Item;
        QTest::newRow("withdrawal waits on the movement's lock") << Etapa::Sangria;
    }

    void esperaAlemDoTempo()
    {
        QFETCH(Etapa, etapa);
        ++tentados;
        QVERIFY(abrirCaixa());
        const int movimento = movimentoAberto();
        const ConnectionSettings normal = DM->Conn.settings();
        auto ligar = [this](ConnectionSettings s) {
            DM->Conn.setSettings(s);
            DM->Conn.reopen();
            loja().loginAsCashier(*dm);
        };
        ConnectionSettings curta = normal;
        curta.readTimeout = 3;
        ligar(curta);
        struct Volta {
            std::function<void()> f;
            ~Volta() { f(); }
        } volta{[&] { ligar(normal); }};

        // Another session holds the row the write needs.
        Connection trava(TestDatabase::instance().admin());
        trava.open();
        auto travar = [&](const QString& sql) {
            trava.beginTransaction();
            Call(trava, sql).open();
        };
        auto contar = [this](qint64 n) {
            perdidas += n < 1 ? 1 : 0;
            duplicadas += n > 1 ? 1 : 0;
        };
        if (etapa == Etapa::Item) {
            abrirTela();
            tecla(Qt::Key_F2);
            QVERIFY(frm->BtnPagamento->isEnabled());
            const int pedido = frm->EdtCodigo->text().toInt();
            passar(kProdutos[0].codigo);
            travar(QStringLiteral("SELECT Codigo FROM pedido_venda WHERE Codigo = %1 FOR UPDATE").arg(pedido));
            passar(kProdutos[1].codigo);
            QVERIFY2(dlg.hasMessage(kItemNaoRegistrado), qPrintable(dlg.describe()));
            trava.commit(); // the waiting insert goes on and commits
            dlg.clear();
            passar(kProdutos[1].codigo); // scanned again, as the till asks
            passar(kProdutos[2].codigo);
            QVERIFY2(dlg.expectNone(), qPrintable(dlg.describe()));
            pagar();
            QCOMPARE(frm->PnPesquisar->text(), kLivre);
            const qint64 itens = numero(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = %1").arg(pedido));
            contar(itens - 2); // one sale: 1 when the three items are there once
            QCOMPARE(itens, 3);
            QCOMPARE(numero(QStringLiteral("SELECT TotalPedido = 24.65 AND Debito = 24.65 FROM pedido_venda "
                                           "WHERE Codigo = %1").arg(pedido)),
                     1);
        } else {
            travar(QStringLiteral("SELECT MovimentoID FROM caixa_movimento WHERE MovimentoID = %1 FOR UPDATE")
                       .arg(movimento));
            QVERIFY(!sangria());
            trava.commit();
            QTest::qWait(1100); // a later second: only the kept withdrawal can match
            QVERIFY(sangria());
            const qint64 n = numero(QStringLiteral("SELECT COUNT(*) FROM sangria WHERE MovimentoID = %1").arg(movimento));
            contar(n);
            QCOMPARE(n, 1);
        }
    }

    // A withdrawal whose answer and read-back were both lost is saved again: the same moment
    // goes to the server, which records it once.
    void sangriaIncerta()
    {
        QVERIFY(abrirCaixa());
        const int movimento = movimentoAberto();
        armar("Sp_InserirSangria", Corte::SemResposta, false);
        QVERIFY(!sangria());
        QVERIFY(proxy->disparado());
        QVERIFY(servidor->iniciar());
        QTest::qWait(1100); // a later second: only the kept moment can match
        QVERIFY(sangria());
        QCOMPARE(numero(QStringLiteral("SELECT COUNT(*) FROM sangria WHERE MovimentoID = %1").arg(movimento)), 1);
    }
};

QTEST_MAIN(TestFalhas)
#include "test_falhas.moc"
