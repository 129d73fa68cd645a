// The till, driven by its keys on the real window against the test server: starting a sale,
// ringing items up by barcode (scanner: code + Enter), the multiplier, the product picker, item
// and sale cancellation under a supervisor, payment with the receipt, leaving the till, the
// connectivity indicator, and two tills starting sales at the same moment.
#include "kit/Session.h"
#include "cash/USangria.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UConsultaProduto.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "data/ResultSetModel.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/ULoginCancelamentos.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "pos/Watchdog.h"
#include "support/Modais.h"
#include "support/Catalogo.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Button = Dialogs::Button;

const QString kLivre = QStringLiteral("Caixa Livre");
const QString kAndamento = QStringLiteral("Venda em Andamento");
const QString kSemConexao = QStringLiteral("Sem conexão com a Internet. Operação não realizada.");
const QString kNaoEncontrado = QStringLiteral("Produto não encontrado.");
const QString kSemItens = QStringLiteral("Não há Itens para cancelar!");
const QString kLoginInvalido = QStringLiteral("Login ou senha inválido.");
const QString kSemPermissao = QStringLiteral("Este login não tem permissão!");
const QString kEmAndamento = QStringLiteral("A venda está em Andamento.");
const QString kQuantidadeInvalida = QStringLiteral("Quantidade inválida.");

const QString kCaixa12 = QStringLiteral("7894900011517");  // box of 12 at 2,50 a unit
const QString kBiscoito = QStringLiteral("7891000053508"); // one unit at 4,00

// The payment window: one key (F5 debit, Esc cancel...).
Modais::Passo pagamento(Qt::Key tecla) {
    return [tecla](QWidget* m) {
        auto* w = qobject_cast<TFrmTipoPagamento*>(m);
        QVERIFY2(w, "a janela de pagamento era esperada");
        QTest::keyClick(alvo(w), tecla);
    };
}

// One column of the first row of an admin query with one integer parameter :id.
QString servidor(const QString& sql, int id) {
    Call q(TestDatabase::instance().adminConnection(), sql);
    if (q.parameterNames().contains(QStringLiteral("id"), Qt::CaseInsensitive))
        q.setInt(QStringLiteral("id"), id);
    ResultSet r;
    r.load(q.open());
    return r.isEmpty() ? QString() : r.fieldAt(0, 0).asString();
}

QString estatus(int pedido) {
    return servidor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = :id"), pedido);
}

} // namespace

Q_DECLARE_METATYPE(Button)

class TestPedido : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    ConnectionSettings conexao;
    QTemporaryDir dir;
    QString captura;

    void tecla(Qt::Key k) { QTest::keyClick(alvo(frm), k); }

    // F2 on a free register while the server is reachable.
    void iniciarVenda() {
        tecla(Qt::Key_F2);
        QCOMPARE(frm->PnPesquisar->text(), kAndamento);
        QVERIFY(frm->BtnPagamento->isEnabled());
        QVERIFY(!frm->BtnIncluir->isEnabled());
        QVERIFY(!frm->EdtCodigo->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras);
    }

    // What a scanner does: the code, then Enter.
    void passar(const QString& codigo) {
        QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras);
        QTest::keyClicks(frm->EdtCodBarras, codigo);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
    }

    int pedido() const { return frm->EdtCodigo->text().toInt(); }

    // The till active again after a modal window closed (a window manager does this).
    void reativar() {
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm));
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        conexao = DM->Conn.settings();
        QVERIFY(shop.abrirCaixaDoOperador(*dm, 100));

        TestDatabase& db = TestDatabase::instance();
        db.createProduct(shop.empresa, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0, kCaixa12,
                         QStringLiteral("CX"), 12);
        db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
        captura = dir.filePath(QStringLiteral("cupom.bin"));
        appConfig().impressora.tempoLimite = 2;
    }

    void init() {
        dlg.clear();
        Venda::Quantidade = 0;
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        QFile::remove(captura);
        // The cashier is logged in, but the back office left someone else in the session record.
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsManager(*dm);
        shop.lembrarSessao(shop.operadorNome, shop.operadorSenha);
        mostrarTelaCaixa(frm);
    }

    void cleanup() {
        fecharTelaCaixa(frm);
        DM->Conn.close();
        DM->Conn.setSettings(conexao);
    }

    // The window opens free, under the logged-in operator, not under whoever the session record
    // held; a sale is started for that operator and register.
    void abreLivreComOOperador() {
        const StandardShop& shop = StandardShop::instance();
        QCOMPARE(frm->windowTitle(), QStringLiteral("TELA - PDV"));
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QCOMPARE(frm->lblNomeCaixa->text(), shop.caixaNome);
        QVERIFY(frm->Online());
        QCOMPARE(frm->lblConecta->text(), QStringLiteral("Online"));
        for (QWidget* w : {(QWidget*)frm->BtnIncluir, (QWidget*)frm->BtnSangria,
                           (QWidget*)frm->BtnConsultaPreco, (QWidget*)frm->BtnFinalizar})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        for (QWidget* w : {(QWidget*)frm->btnDeletar, (QWidget*)frm->BtnDeletarItem,
                           (QWidget*)frm->BtnMultiplicador, (QWidget*)frm->BtnPagamento,
                           (QWidget*)frm->PnCadastro, (QWidget*)frm->EdtCodBarras,
                           (QWidget*)frm->JvDBGrid1, (QWidget*)frm->PnTotal})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

        iniciarVenda();
        QCOMPARE(frm->EdtVendedor->text(), shop.operadorNome);
        QCOMPARE(frm->EdtDataPedido->text(),
                 QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(), shop.operadorNome);
        QCOMPARE(servidor(QStringLiteral("SELECT Vendedor FROM pedido_venda WHERE Codigo = :id"),
                          pedido()),
                 QString::number(shop.operadorId));
        QCOMPARE(servidor(QStringLiteral("SELECT CaixaID FROM pedido_venda WHERE Codigo = :id"),
                          pedido()),
                 QString::number(shop.caixaId));
        QVERIFY(dlg.expectNone());
    }

    void registrarItem_data() {
        QTest::addColumn<QString>("multiplicador"); // answer to F12, "" for no F12
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem"); // "" for none
        QTest::addColumn<int>("quantTela");    // 0: no item stored
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("total"); // the item's total as the grid shows it
        QTest::addColumn<QString>("totalVenda");

        QTest::newRow("box of 12 at 2,50 times 2") << "2" << kCaixa12 << "" << 2 << 24 << "60,00"
                                                   << "60,00";
        QTest::newRow("multiplier 0 refused: one box rung up")
            << "0" << kCaixa12 << kQuantidadeInvalida << 1 << 12 << "30,00"
            << "30,00";
        QTest::newRow("no multiplier: one unit") << "" << kBiscoito << "" << 1 << 1 << "4,00"
                                                 << "4,00";
        QTest::newRow("negative multiplier refused: no negative item")
            << "-1" << kBiscoito << kQuantidadeInvalida << 1 << 1 << "4,00"
            << "4,00";
        QTest::newRow("unknown barcode: nothing stored")
            << "3"
            << "7890000000000" << kNaoEncontrado << 0 << 0 << ""
            << "";
    }

    void registrarItem() {
        QFETCH(QString, multiplicador);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        QFETCH(int, quantTela);
        QFETCH(int, quantidade);
        QFETCH(QString, total);
        QFETCH(QString, totalVenda);

        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        if (!multiplicador.isEmpty()) {
            dlg.queueInput(multiplicador);
            tecla(Qt::Key_F12);
            const auto inputs = dlg.calls(ScriptedDialogs::Kind::Input);
            QCOMPARE(inputs.size(), 1);
            QCOMPARE(inputs[0].caption, QStringLiteral("Informe o Quantidade."));
            QCOMPARE(inputs[0].text, QStringLiteral("Quantidade:"));
        }
        passar(codigo);

        QCOMPARE(textos(dlg.messages()),
                 mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        QCOMPARE(Venda::Quantidade, 0); // the multiplier served one ring-up
        QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras);
        QCOMPARE(frm->EdtCodBarras->selectedText(), codigo); // the next scan replaces it
        QCOMPARE(frm->EdtTotalPedido->text(), totalVenda);
        const QString itens = servidor(
            QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = :id"), pedido());
        if (quantTela == 0) {
            QCOMPARE(itens, QStringLiteral("0"));
            QVERIFY(DM->CdsItemPedido.isEmpty());
            return;
        }
        QCOMPARE(itens, QStringLiteral("1"));
        QCOMPARE(
            servidor(QStringLiteral("SELECT Quantidade FROM pedido_item WHERE CodPedido = :id"),
                     pedido()),
            QString::number(quantidade));
        const ResultSet& i = DM->CdsItemPedido;
        QCOMPARE(i.rowCount(), 1);
        QCOMPARE(i.field(QStringLiteral("Codigo")).asString(), codigo);
        QCOMPARE(i.field(QStringLiteral("QuantTela")).asInteger(), quantTela);
        QCOMPARE(i.field(QStringLiteral("Desconto")).asCurrency(), Currency());
        const QModelIndex celula =
            frm->GridModel->index(0, frm->GridModel->gridColumn(QStringLiteral("Total")));
        QCOMPARE(celula.data().toString(), total);
        QCOMPARE(frm->GridModel->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("CÓDIGO DE BARRAS"));
        QCOMPARE(frm->GridModel->headerData(6, Qt::Horizontal).toString(),
                 QStringLiteral("VALOR UNITÁRIO"));
    }

    // The running total is the sum of what the server returned; the same code scanned twice is
    // rung up twice.
    void variosItens() {
        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        passar(kCaixa12);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return); // Enter again: the same box once more
        passar(kBiscoito);
        QCOMPARE(DM->CdsItemPedido.rowCount(), 3);
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("64,00"));
        QCOMPARE(Venda::TotalPedido, 64.0);
        // Leaving the field after a scan's Enter does not ring that scan again; a code typed and
        // left by Tab is rung up, and the field has the focus back for the next scan.
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Tab);
        QCOMPARE(DM->CdsItemPedido.rowCount(), 3);
        frm->EdtCodBarras->setFocus();
        frm->EdtCodBarras->selectAll();
        QTest::keyClicks(frm->EdtCodBarras, kBiscoito);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Tab);
        QCOMPARE(DM->CdsItemPedido.rowCount(), 4);
        QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras);
        QVERIFY(dlg.expectNone());
    }

    // Leaving the barcode field empty opens the product picker; the product chosen there by
    // typing the beginning of its name is rung up.
    void codigoVazioAbreSeletor() {
        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(lerCatalogo());
        Modais modais({[](QWidget* m) {
            auto* w = qobject_cast<TFrmConsultaProduto*>(m);
            QVERIFY2(w, "o seletor de produtos era esperado");
            QVERIFY(!ConsultaPreco);
            QCOMPARE(QApplication::focusWidget(), w->EdtNome);
            QTest::keyClicks(w->EdtNome, QStringLiteral("REFRI"));
            QTest::keyClick(w->EdtNome, Qt::Key_Return); // on to "Confirmar"
            QTest::keyClick(alvo(w), Qt::Key_Return);    // confirms
        }});
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        QCOMPARE(modais.pendentes(), 0);
        QCOMPARE(frm->EdtCodBarras->text(), kCaixa12);
        QCOMPARE(DM->CdsItemPedido.rowCount(), 1);
        QCOMPARE(DM->CdsItemPedido.field(QStringLiteral("Codigo")).asString(), kCaixa12);
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("30,00"));
        QVERIFY(dlg.expectNone());
    }

    void cancelarItem_data() {
        QTest::addColumn<bool>("comItens"); // a box and a biscuit rung up (34,00)
        QTest::addColumn<Supervisor>("supervisor");
        QTest::addColumn<QString>("numero"); // answer to the item-number box
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<int>("perguntasNumero"); // item-number boxes shown
        QTest::addColumn<int>("itensDepois");
        QTest::addColumn<QString>("totalDepois");

        QTest::newRow("no items: refused before any supervisor")
            << false << Supervisor::Nenhum << "" << QStringList{kSemItens} << 0 << 0 << "";
        QTest::newRow("manager cancels item 1")
            << true << Supervisor::Gerente << "1" << QStringList{} << 1 << 1 << "4,00";
        QTest::newRow("item the sale does not have: read back unchanged")
            << true << Supervisor::Gerente << "9" << QStringList{} << 1 << 2 << "34,00";
        QTest::newRow("empty item number stops quietly")
            << true << Supervisor::Gerente << "" << QStringList{} << 1 << 2 << "34,00";
        QTest::newRow("the cashier's own login is no authorisation")
            << true << Supervisor::NaoGerente << "1" << QStringList{kLoginInvalido, kSemPermissao}
            << 0 << 2 << "34,00";
        QTest::newRow("wrong password, then the close box")
            << true << Supervisor::SenhaErrada << "1" << QStringList{kLoginInvalido, kSemPermissao}
            << 0 << 2 << "34,00";
        QTest::newRow("empty reason refused, then Esc")
            << true << Supervisor::MotivoVazio << "1"
            << QStringList{QStringLiteral("Preencha o campo motivo."), kSemPermissao} << 0 << 2
            << "34,00";
    }

    void cancelarItem() {
        QFETCH(bool, comItens);
        QFETCH(Supervisor, supervisor);
        QFETCH(QString, numero);
        QFETCH(QStringList, mensagens);
        QFETCH(int, perguntasNumero);
        QFETCH(int, itensDepois);
        QFETCH(QString, totalDepois);

        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        if (comItens) {
            passar(kCaixa12);
            passar(kBiscoito);
            QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("34,00"));
        }
        dlg.clear();
        dlg.queueInput(numero);
        Modais modais(supervisor == Supervisor::Nenhum
                          ? QList<Modais::Passo>{}
                          : QList<Modais::Passo>{::supervisor(supervisor)});
        tecla(Qt::Key_F4);
        QCOMPARE(modais.pendentes(), 0);
        QCOMPARE(textos(dlg.messages()), mensagens);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Input), perguntasNumero);
        QCOMPARE(DM->CdsItemPedido.rowCount(), itensDepois);
        QCOMPARE(servidor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = :id"),
                          pedido()),
                 QString::number(itensDepois));
        QCOMPARE(frm->EdtTotalPedido->text(), totalDepois);
        QCOMPARE(frm->PnPesquisar->text(), kAndamento);
        // The operator's own record is back, whoever was looked up in the window.
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(),
                 StandardShop::instance().operadorNome);
    }

    // The permission step puts the operator's record back from the copy kept before the window
    // when the server cannot be reached for it: the sale goes on under the operator, not under
    // the manager who authorised.
    void operadorVoltaSemServidor() {
        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        passar(kBiscoito);
        dlg.clear();
        ConnectionSettings morto = conexao;
        morto.socket.clear();
        morto.host = QStringLiteral("127.0.0.1");
        morto.port = 1;
        morto.connectTimeout = 2;
        Modais modais({supervisor(Supervisor::Gerente, [&] {
            QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(),
                     StandardShop::instance().gerenteNome);
            DM->Conn.close(); // the server goes away before the operator's record is fetched again
            DM->Conn.setSettings(morto);
        })});
        tecla(Qt::Key_F4); // the item-number box is cancelled
        QCOMPARE(modais.pendentes(), 0);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Input), 1);
        QCOMPARE(DM->CdsUsuario.rowCount(), 1);
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(),
                 StandardShop::instance().operadorNome);
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Codigo")).asInteger(),
                 StandardShop::instance().operadorId);
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Caixa")).asInteger(),
                 StandardShop::instance().caixaId);
    }

    void cancelarVenda_data() {
        QTest::addColumn<Button>("resposta");
        // the order's status on the server before F3 ("" as the till left it)
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("itens");
        QTest::addColumn<QString>("estatusEsperado");
        QTest::addColumn<bool>("comAviso");

        QTest::newRow("answer No keeps the sale")
            << Button::No << "" << kAndamento << 1 << "ABERTO" << false;
        QTest::newRow("answer Yes cancels it")
            << Button::Yes << "" << kLivre << 0 << "CANCELADO" << false;
        QTest::newRow("refused by the server: the sale stays and the till says so")
            << Button::Yes << "FINALIZADO" << kAndamento << 1 << "FINALIZADO" << true;
        // An earlier F3 was stored but its answer lost: refused as already cancelled, the order
        // read back finishes the cancellation and frees the till.
        QTest::newRow("stored before, answer lost: the till is freed")
            << Button::Yes << "CANCELADO" << kLivre << 0 << "CANCELADO" << false;
    }

    void cancelarVenda() {
        QFETCH(Button, resposta);
        QFETCH(QString, antes);
        QFETCH(QString, estado);
        QFETCH(int, itens);
        QFETCH(QString, estatusEsperado);
        QFETCH(bool, comAviso);

        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        passar(kBiscoito);
        const int cod = pedido();
        if (!antes.isEmpty())
            TestDatabase::instance().adminExec(
                QStringLiteral("UPDATE pedido_venda SET Estatus = '%1', MotivoCancelamento = "
                               "'CLIENTE DESISTIU' WHERE Codigo = %2")
                    .arg(antes)
                    .arg(cod));
        dlg.clear();
        dlg.queueAsk(resposta);
        Modais modais({supervisor(Supervisor::Gerente)});
        tecla(Qt::Key_F3);
        QCOMPARE(modais.pendentes(), 0);

        const auto perguntas = dlg.calls(ScriptedDialogs::Kind::Ask);
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].text, QStringLiteral("Deseja cancelar a Venda ?"));
        QCOMPARE(perguntas[0].defaultButton, Button::No);
        QCOMPARE(dlg.messages().size(), comAviso ? 1 : 0);
        QCOMPARE(frm->PnPesquisar->text(), estado);
        QCOMPARE(DM->CdsItemPedido.rowCount(), itens);
        QCOMPARE(estatus(cod), estatusEsperado);
        const bool livre = estado == kLivre;
        QCOMPARE(frm->BtnIncluir->isEnabled(), livre);
        QCOMPARE(frm->BtnPagamento->isEnabled(), !livre);
        QCOMPARE(frm->EdtCodBarras->isEnabled(), !livre);
        if (livre) {
            QCOMPARE(servidor(QStringLiteral(
                                  "SELECT MotivoCancelamento FROM pedido_venda WHERE Codigo = :id"),
                              cod),
                     QStringLiteral("CLIENTE DESISTIU"));
            QVERIFY(frm->EdtCodigo->text().isEmpty());
            QVERIFY(frm->EdtTotalPedido->text().isEmpty());
        }
    }

    void pagamento_data() {
        QTest::addColumn<Qt::Key>("tecla"); // in the payment window
        QTest::addColumn<QList<Button>>("respostas");
        QTest::addColumn<bool>("impressoraRuim");
        // what changed on the server behind the till: "" nothing, "CANCELADO" the order was
        // cancelled elsewhere, "ITEM" an item the till has not seen (a late ring-up)
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("estatusEsperado");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<bool>("cupom");
        const QList<Button> sim{Button::Yes};

        QTest::newRow("debit, receipt printed") << Qt::Key_F5 << sim << false << "" << kLivre
                                                << "FINALIZADO" << QStringList{} << true;
        QTest::newRow("debit, no receipt")
            << Qt::Key_F5 << QList<Button>{Button::No} << false << "" << kLivre << "FINALIZADO"
            << QStringList{} << false;
        QTest::newRow("printer error after the sale is stored")
            << Qt::Key_F5 << sim << true << "" << kLivre << "FINALIZADO"
            << QStringList{QStringLiteral("Erro ao gerar o Cupom!")} << false;
        QTest::newRow("cancelled elsewhere: the till says so and is freed")
            << Qt::Key_F5 << sim << false << "CANCELADO" << kLivre << "CANCELADO"
            << QStringList{QStringLiteral(
                   "Esta venda foi encerrada fora deste terminal (fechamento do caixa ou venda "
                   "iniciada em outro terminal) e não pode mais ser alterada. O caixa foi liberado.")}
            << false;
        QTest::newRow("an item the till has not seen: refused, read back before another F7")
            << Qt::Key_F5 << sim << false << "ITEM" << kAndamento << "ABERTO"
            << QStringList{QStringLiteral(
                   "O pagamento não confere com o total da venda (R$ 38,00). Não foi possível "
                   "gravar o pagamento. A venda continua em andamento; tente novamente.")}
            << false;
        QTest::newRow("payment cancelled with Esc")
            << Qt::Key_Escape << sim << false << "" << kAndamento << "ABERTO" << QStringList{}
            << false;
    }

    void pagamento() {
        QFETCH(Qt::Key, tecla);
        QFETCH(QList<Button>, respostas);
        QFETCH(bool, impressoraRuim);
        QFETCH(QString, antes);
        QFETCH(QString, estado);
        QFETCH(QString, estatusEsperado);
        QFETCH(QStringList, mensagens);
        QFETCH(bool, cupom);

        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        passar(kCaixa12);
        passar(kBiscoito);
        const int cod = pedido();
        if (impressoraRuim)
            appConfig().impressora.porta =
                QStringLiteral("file:") + dir.filePath(QStringLiteral("nao/existe/cupom.bin"));
        if (antes == u"CANCELADO")
            TestDatabase::instance().adminExec(
                QStringLiteral("UPDATE pedido_venda SET Estatus = 'CANCELADO' WHERE Codigo = %1")
                    .arg(cod));
        if (antes == u"ITEM")
            TestDatabase::instance().adminExec(
                QStringLiteral("INSERT INTO pedido_item (CodPedido, CodItem, CodEmpresa, Produto, "
                               "CodBarras, Quantidade, QuantTela, ValorUnitario, Total) SELECT %1, "
                               "99, e.CodEmpresa, e.Produto, e.CodigoBarras, 1, 1, 4, 4 FROM "
                               "embalagem e WHERE e.CodigoBarras = '%2'")
                    .arg(cod)
                    .arg(kBiscoito));
        dlg.clear();
        for (Button b : respostas)
            dlg.queueAsk(b);
        {
            Modais modais({::pagamento(tecla)});
            this->tecla(Qt::Key_F7);
            QCOMPARE(modais.pendentes(), 0);
        }

        QCOMPARE(textos(dlg.messages()), mensagens);
        if (!mensagens.isEmpty() && impressoraRuim)
            QCOMPARE(dlg.messages().first().caption, applicationTitle());
        QCOMPARE(frm->PnPesquisar->text(), estado);
        QCOMPARE(estatus(cod), estatusEsperado);
        QCOMPARE(
            servidor(
                QStringLiteral(
                    "SELECT CAST(EstoqueBaixado AS SIGNED) FROM pedido_venda WHERE Codigo = :id"),
                cod),
            estatusEsperado == QStringLiteral("FINALIZADO") ? QStringLiteral("1")
                                                            : QStringLiteral("0"));
        QCOMPARE(QFile::exists(captura), cupom);
        if (cupom) {
            QFile f(captura);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QStringList linhas = PosPrinterDecoder::decode(f.readAll()).lines;
            bool achou = false;
            for (const QString& l : linhas)
                achou = achou || l.simplified() == QStringLiteral("Valor Total:R$ 34,00");
            QVERIFY2(achou, qPrintable(linhas.join(u'\n')));
        }
        if (estado == kLivre) {
            QCOMPARE(
                servidor(
                    QStringLiteral(
                        "SELECT CAST(Debito * 100 AS SIGNED) FROM pedido_venda WHERE Codigo = :id"),
                    cod),
                estatusEsperado == u"FINALIZADO" ? QStringLiteral("3400") : QStringLiteral("0"));
            QVERIFY(DM->CdsItemPedido.isEmpty());
            QVERIFY(frm->EdtTotalPedido->text().isEmpty());
            QVERIFY(frm->BtnIncluir->isEnabled());
            QVERIFY(!frm->BtnPagamento->isEnabled());
            QVERIFY(!frm->BtnMultiplicador->isEnabled());
            QCOMPARE(frm->JvDBGrid1->isEnabled(), estatusEsperado == u"FINALIZADO"); // freed as F3 frees it
        } else {
            QCOMPARE(DM->CdsItemPedido.rowCount(), 2);
            QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("34,00"));
            QVERIFY(frm->BtnPagamento->isEnabled());
            reativar();
            QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras);
        }
        if (antes == u"ITEM") {
            // the next F7 reads the sale back first: the server's 38,00 is paid
            dlg.clear();
            dlg.queueAsk(Button::No);
            Modais outra({::pagamento(Qt::Key_F5)});
            this->tecla(Qt::Key_F7);
            QCOMPARE(outra.pendentes(), 0);
            QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
            QCOMPARE(frm->PnPesquisar->text(), kLivre);
            QCOMPARE(estatus(cod), QStringLiteral("FINALIZADO"));
            QCOMPARE(servidor(QStringLiteral("SELECT CAST(Debito * 100 AS SIGNED) FROM pedido_venda "
                                             "WHERE Codigo = :id"),
                              cod),
                     QStringLiteral("3800"));
        }
    }

    // F7 without items does nothing; F10 and the close command never leave a sale in progress;
    // F10 on a free register closes the till.
    void sairDaTela() {
        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        {
            Modais nenhuma;
            tecla(Qt::Key_F7);
        }
        QVERIFY(dlg.expectNone());
        tecla(Qt::Key_F10);
        QCOMPARE(textos(dlg.messages()), QStringList{kEmAndamento});
        QCOMPARE(dlg.messages().first().icon, Dialogs::Icon::Warning);
        tecla(Qt::Key_Escape);
        frm->close();
        QVERIFY(frm->isVisible());

        passar(kBiscoito);
        dlg.queueAsk(Button::Yes);
        {
            Modais modais({supervisor(Supervisor::Gerente)});
            tecla(Qt::Key_F3);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        reativar();
        tecla(Qt::Key_F10);
        QVERIFY(!frm->isVisible());
        QCOMPARE(frm->result(), int(QDialog::Accepted));
    }

    // F6 opens the price check; F5 opens the withdrawal after a manager's consent, and only on a
    // free register.
    void consultaPrecoESangria() {
        auto fechar = [](const char* classe) {
            return [classe](QWidget* m) {
                QCOMPARE(QString::fromLatin1(m->metaObject()->className()),
                         QString::fromLatin1(classe));
                m->close();
            };
        };
        {
            Modais modais({fechar("TFrmConsultaPreco")});
            tecla(Qt::Key_F6);
            QCOMPARE(modais.pendentes(), 0);
            QVERIFY(FrmConsultaPreco == nullptr);
        }
        reativar();
        {
            Modais modais({supervisor(Supervisor::Gerente), fechar("TFrmSangria")});
            tecla(Qt::Key_F5);
            QCOMPARE(modais.pendentes(), 0);
            QVERIFY(FrmSangria == nullptr);
        }
        reativar();
        iniciarVenda();
        if (QTest::currentTestFailed())
            return;
        {
            Modais modais({supervisor(Supervisor::Gerente)});
            tecla(Qt::Key_F5);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(textos(dlg.messages()), QStringList{kEmAndamento});
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(),
                 StandardShop::instance().operadorNome);
    }

    // The indicator follows the probe; F2 while offline changes the caption only, and once the
    // server is back F2 starts the sale.
    void semConexao() {
        auto espera = [this](bool online) {
            return QTest::qWaitFor(
                [&] {
                    frm->Vigia->probe();
                    return frm->Online() == online;
                },
                15000);
        };
        ConnectionSettings morto = frm->Vigia->settings();
        const ConnectionSettings bom = morto;
        morto.socket.clear();
        morto.host = QStringLiteral("127.0.0.1");
        morto.port = 1;
        frm->Vigia->setSettings(morto);
        QVERIFY(espera(false));
        QCOMPARE(frm->lblConecta->text(), QStringLiteral("Offline"));
        QVERIFY(!frm->ImgOffline->isHidden());

        // The newest order: an order a former test left open on this register is removed or
        // cancelled when a sale starts, so the count need not grow.
        const QString pedidos = QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) FROM pedido_venda");
        const QString antes = servidor(pedidos, 0);
        tecla(Qt::Key_F2);
        QCOMPARE(textos(dlg.messages()), QStringList{kSemConexao});
        QCOMPARE(dlg.messages().first().caption, applicationTitle());
        QCOMPARE(frm->PnPesquisar->text(), kAndamento);
        QVERIFY(frm->BtnIncluir->isEnabled());
        QVERIFY(!frm->BtnPagamento->isEnabled());
        // No sale exists: a scan does nothing.
        passar(kBiscoito);
        QCOMPARE(dlg.messages().size(), 1);
        QCOMPARE(servidor(pedidos, 0), antes);
        QVERIFY(DM->CdsItemPedido.isEmpty() || DM->CdsItemPedido.rowCount() == 0);

        frm->Vigia->setSettings(bom);
        QVERIFY(espera(true));
        QCOMPARE(frm->lblConecta->text(), QStringLiteral("Online"));
        QVERIFY(frm->ImgOffline->isHidden());
        dlg.clear();
        tecla(Qt::Key_F2);
        QVERIFY(frm->BtnPagamento->isEnabled());
        QVERIFY(!frm->EdtCodigo->text().isEmpty());
        QVERIFY(servidor(pedidos, 0).toInt() > antes.toInt());
        QCOMPARE(servidor(pedidos, 0).toInt(), pedido());
        QVERIFY(dlg.expectNone());
    }

    // The manager moved the cashier to another register after the till opened: F2 sends the
    // register the till knows, the server refuses it (a sale starts on the operator's own
    // register only), the cashier reads why and the till stays free, with no order anywhere.
    void caixaMudadoDepoisDoLogin() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        const int outro = db.createRegister(shop.empresa, QStringLiteral("CAIXA 03"));
        const QString pedidos = QStringLiteral("SELECT COUNT(*) FROM pedido_venda");
        const QString antes = servidor(pedidos, 0);
        db.adminExec(QStringLiteral("UPDATE usuario SET Caixa = %1 WHERE Codigo = %2")
                         .arg(outro)
                         .arg(shop.operadorId));
        tecla(Qt::Key_F2);
        db.adminExec(QStringLiteral("UPDATE usuario SET Caixa = %1 WHERE Codigo = %2")
                         .arg(shop.caixaId)
                         .arg(shop.operadorId));
        QCOMPARE(textos(dlg.messages()),
                 QStringList{QStringLiteral("O caixa informado não é o caixa deste operador.")});
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        QVERIFY(frm->BtnIncluir->isEnabled());
        QVERIFY(!frm->BtnPagamento->isEnabled());
        QCOMPARE(servidor(pedidos, 0), antes);
        if (qEnvironmentVariableIsSet("TILVAR_GUARDAR_TELAS"))
            frm->grab().save(QDir(qEnvironmentVariable("TILVAR_GUARDAR_TELAS"))
                                 .filePath(QStringLiteral("caixa_mudado.png")));
        dlg.clear();
        reativar();
        iniciarVenda(); // back on its register, the till sells
    }

    // Two tills of one company, each on its own connection, start sales at the same moment:
    // every sale this till starts is its own order.
    void duasCaixas() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        const int caixaB = db.createRegister(shop.empresa, QStringLiteral("CAIXA 02"));
        const int operadorB = db.createUser(shop.empresa, QStringLiteral("CAIXA2"),
                                            QStringLiteral("caixa234"), false, caixaB);
        {
            Connection c(db.companyApp(shop.empresa));
            c.open();
            shop.loginOn(c, shop.gerenteNome, shop.gerenteSenha);
            Call(c, QStringLiteral(
                        "Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "))
                .setInt(QStringLiteral("Codigo"), caixaB)
                .setInt(QStringLiteral("CodFunc"), operadorB)
                .setDouble(QStringLiteral("ValorInicial"), 50)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
        }

        // The other till starts sales as fast as it can, through the same calls.
        std::atomic<bool> parar{false};
        std::atomic<int> vendasB{0}, alheiasB{0}, falhasB{0};
        std::thread outra([&] {
            try {
                Connection c(db.companyApp(shop.empresa));
                c.open();
                shop.loginOn(c, QStringLiteral("CAIXA2"), QStringLiteral("caixa234"));
                while (!parar) {
                    Call(c,
                         QStringLiteral(
                             "Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,:TotalDesconto,"
                             ":TotalPedido,:Caixa,:CodEmpresa,:CodCnpj) "))
                        .setDateTime(QStringLiteral("Data"), TDateTime::now())
                        .setInt(QStringLiteral("Vendedor"), operadorB)
                        .setInt(QStringLiteral("Cliente"), 0)
                        .setCurrency(QStringLiteral("TotalDesconto"), Currency())
                        .setCurrency(QStringLiteral("TotalPedido"), Currency())
                        .setInt(QStringLiteral("Caixa"), caixaB)
                        .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                        .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                        .exec();
                    ResultSet r;
                    r.load(Call(c, QStringLiteral("Call SP_ConsultaPedidos (:CodEmpresa,:CodCnpj)"))
                               .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                               .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                               .open());
                    if (!r.last() || r.field(QStringLiteral("Vendedor")).asInteger() != operadorB)
                        ++alheiasB;
                    ++vendasB;
                }
            } catch (const std::exception&) {
                ++falhasB;
            }
        });
        struct Parar {
            std::atomic<bool>& p;
            std::thread& t;
            ~Parar() {
                p = true;
                t.join();
            }
        } pararNoFim{parar, outra};
        QVERIFY(QTest::qWaitFor([&] { return vendasB > 0 || falhasB > 0; }, 10000));
        QCOMPARE(falhasB.load(), 0);

        QSet<int> pedidos;
        for (int i = 0; i < 25; ++i) {
            QVERIFY(frm->CapaPedido());
            const int cod = pedido();
            QVERIFY2(!pedidos.contains(cod), qPrintable(QString::number(cod)));
            pedidos.insert(cod);
            QCOMPARE(DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger(), cod);
            QCOMPARE(
                servidor(QStringLiteral("SELECT Vendedor FROM pedido_venda WHERE Codigo = :id"),
                         cod),
                QString::number(shop.operadorId));
            QCOMPARE(servidor(QStringLiteral("SELECT CaixaID FROM pedido_venda WHERE Codigo = :id"),
                              cod),
                     QString::number(shop.caixaId));
        }
        const int vendasDuranteA = vendasB;
        QVERIFY(vendasDuranteA > 1);
        QCOMPARE(alheiasB.load(), 0);
        QCOMPARE(falhasB.load(), 0);
        QVERIFY(dlg.expectNone());
    }
};

QTEST_MAIN(TestPedido)
#include "test_pedido.moc"
