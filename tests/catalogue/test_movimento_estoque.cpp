// Stock movement by keys in the real window against the test server: entries in boxes, returns
// with their reason, the refusals of "Confirmar", the picker handing a barcode back, the
// server's own refusals, and the main window's entry.
#include "Estoque.h"
#include "app/U_Principal.h"
#include "catalogue/UConsultaProduto.h"
#include "catalogue/UMovimentoEstoque.h"
#include "catalogue/UProduto.h"
#include "platform/ScriptedDialogs.h"
#include "support/JanelaAberta.h"
#include "support/Modais.h"
#include "support/Catalogo.h"
#include "support/StandardShop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using estoque::Lancamento;
using Button = Dialogs::Button;

namespace {

// Barcode given to the product's single unit in initTestCase; reading it proposes 0 boxes, so the
// units must be typed by hand.
const QString kUnidade = QStringLiteral("7891000000017");
// Registered in initTestCase as the product's "CX" packaging; reading it proposes 1 box, and the
// units follow as boxes times 12, so typing 2 boxes gives 24 units.
const QString kCaixa = QStringLiteral("17891000000014"); // a box of 12
// The text the window shows after each accepted movement; the tests compare the last dialog text
// with it.
const QString kSucesso = QStringLiteral("Movimento Registrado com sucesso.");

// The focus widget of the whole application; the tests use it to follow where each Enter moves the
// focus.
QWidget* foco() {
    return QApplication::focusWidget();
}

// The window as the main window shows it.
struct Janela : JanelaAberta<TFrmMovimentoEstoque> {
    Janela() : JanelaAberta(FrmMovimentoEstoque) {}

    // Scans a barcode and leaves the field with Enter.
    void ler(const QString& barras) {
        // Focus goes to the field first so the key events that follow reach it as a user's typing
        // would.
        w.EdtCodBarras->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w.EdtCodBarras, Qt::Key_A, Qt::ControlModifier); // over what was there
        QTest::keyClicks(w.EdtCodBarras, barras);
        // Enter runs the lookup; for an unregistered code this raises the warning and the "Deseja
        // Cadastrar Agora?" question that the tests answer.
        QTest::keyClick(w.EdtCodBarras, Qt::Key_Return);
    }
    // Types into the focused field (replacing what Tab selected) and presses Enter.
    static void digitar(const QString& texto) {
        // With empty text only Enter is pressed, which keeps the field's proposed value; Passo
        // uses "" for exactly this.
        if (!texto.isEmpty())
            QTest::keyClicks(foco(), texto);
        QTest::keyClick(foco(), Qt::Key_Return);
    }
};

} // namespace

// One data module and one manager login serve every test, and the product and its box packaging
// are created once. The tests share the server's state, so stock and entries are measured against
// counts taken before each action.
class TestMovimentoEstoque : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    // Product code returned by createProduct; UMovimentoEstoque::CodEmb is compared against it
    // after each lookup.
    int leite = 0;

private slots:
    void initTestCase() {
        StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        loja.loginAsManager(*dm);
        leite = TestDatabase::instance().createProduct(
            loja.empresa, QStringLiteral("LEITE INTEGRAL"), 4, 25, kUnidade);
        estoque::criarEmbalagem(leite, QStringLiteral("CX"), 12, kCaixa);
    }
    // Runs before each test so a lookup left over from an earlier test cannot pass for this one's;
    // confirmarRecusa expects 0 after an unregistered code.
    void init() { UMovimentoEstoque::CodEmb = 0; }

    void layout();
    void movimentosPorTeclado();
    void confirmarRecusa_data();
    void confirmarRecusa();
    void seletorDevolveOCodigo();
    void cadastrarAgora();
    void servidorRecusa_data();
    void servidorRecusa();
    void menuPrincipal();
};

void TestMovimentoEstoque::layout() {
    Janela j;
    TFrmMovimentoEstoque& w = j.w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Movimento de Estoque"));
    QCOMPARE(foco(), w.EdtCodBarras);
    QCOMPARE(w.EdtNumNF->text(), QStringLiteral("0"));
    QCOMPARE(w.EdtCaixas->text(), QStringLiteral("0"));
    QCOMPARE(w.EdtQuantidade->text(), QStringLiteral("0"));
    QVERIFY(!w.EdtMotivo->isEnabled());
    QCOMPARE(w.CmbTipo->currentText(), QStringLiteral("Entrada"));
    QCOMPARE(w.EdtNumNF->toolTip(), QStringLiteral("Nº Nota Fiscal Compra ou Nº Pedido Venda"));
    QCOMPARE(w.EdtQuantidade->toolTip(), QStringLiteral("Ex: 1 CX = 12 Unidades"));
    QCOMPARE(w.ChkEntrada->text(), QStringLiteral("Usar Esta Nota para Próxima entrada"));
    // Each field must have a QLabel whose buddy is that field and whose text matches exactly.
    const QList<std::pair<QWidget*, QString>> rotulos{{w.EdtCodBarras, "CÓDIGO DE BARRAS"},
                                                      {w.EdtNumNF, "Nº Nota Fiscal ou Nº Pedido"},
                                                      {w.CmbTipo, "Tipo"},
                                                      {w.EdtCaixas, "Qtd Caixas / Fardos"},
                                                      {w.EdtQuantidade, "Quantidade em Unidades"},
                                                      {w.EdtMotivo, "Motivo da Devolução"}};
    for (const auto& [campo, texto] : rotulos) {
        bool achou = false;
        // Any one matching label among all the window's labels is enough for the field to pass.
        for (QLabel* l : w.findChildren<QLabel*>())
            achou = achou || (l->buddy() == campo && l->text() == texto);
        QVERIFY2(achou, qPrintable(texto));
    }
    // Tab order with the reason open.
    w.EdtMotivo->setEnabled(true);
    const QList<QWidget*> ordem{w.EdtCodBarras,  w.EdtNumNF,  w.CmbTipo,    w.EdtCaixas,
                                w.EdtQuantidade, w.EdtMotivo, w.ChkEntrada, w.BtnConfirmar};
    // Focusable widgets are compared pairwise; labels and other NoFocus widgets in the chain are
    // skipped before each comparison.
    for (int i = 0; i + 1 < ordem.size(); ++i) {
        QWidget* proximo = ordem[i]->nextInFocusChain();
        while (proximo->focusPolicy() == Qt::NoFocus)
            proximo = proximo->nextInFocusChain();
        QCOMPARE(proximo, ordem[i + 1]);
    }
    // The reason is disabled again so the saved picture shows the window as it opens.
    w.EdtMotivo->setEnabled(false);
    // Nothing reads this picture back; it is only saved to the temporary folder for viewing.
    w.grab().save(QDir::temp().filePath(QStringLiteral("tilvar_movimento.png")));
}

// A sequence in one window: 2 boxes in, one box back to the supplier with a reason, 3 units back
// from a customer, then an entry that must not carry the earlier reason.
void TestMovimentoEstoque::movimentosPorTeclado() {
    // One row of the sequence: what is read, typed and chosen, and what must end up on the server.
    struct Passo {
        QString barras;
        int tipo;         // index in CmbTipo
        QString caixas;   // typed over the proposal; "" keeps it
        QString unidades; // typed over the proposal; "" keeps it
        QString motivo;   // typed when the reason opens
        int esperado;     // units shown before confirming
        // The entry expected as the last one read back by estoque::lancamentos; its quantity is
        // signed, so the box returned to the supplier counts as -12.
        Lancamento lancamento;
    };
    const QString gerente = StandardShop::instance().gerenteNome;
    // Traced: the box proposes 1 and "2" is typed, giving 24; the second row keeps the 1 box,
    // giving 12, posted as -12; the unit barcode proposes 0 boxes and "3" is typed; the last row
    // keeps 1 box and must post an empty reason even though "troca" is still in the field.
    const QList<Passo> passos{
        {kCaixa, 0, "2", "", "", 24, {"E", 24, 501, "", gerente, kCaixa}},
        {kCaixa, 1, "", "", "avaria", 12, {"DC", -12, 501, "avaria", gerente, kCaixa}},
        {kUnidade, 2, "", "3", "troca", 3, {"DV", 3, 502, "troca", gerente, kUnidade}},
        {kCaixa, 0, "", "", "", 12, {"E", 12, 503, "", gerente, kCaixa}},
    };
    // Answers the program's dialogs with queued buttons and records every call so the test can
    // inspect them.
    ScriptedDialogs dlg;
    Janela j;
    TFrmMovimentoEstoque& w = j.w;
    // Starting stock and entry count, so the checks hold whatever earlier tests posted for this
    // product.
    const int antes = estoque::naLista(leite);
    const int lancados = int(estoque::lancamentos(leite).size());
    int saldo = antes;
    for (const Passo& p : passos) {
        dlg.clear();
        // Exactly one Yes for "A quantidade esta correta?"; the check after confirming requires
        // exactly one question.
        dlg.queueAsk(Button::Yes);
        j.ler(p.barras);
        QCOMPARE(foco(), w.EdtNumNF);
        QCOMPARE(w.EdtCaixas->text(),
                 p.barras == kCaixa ? QStringLiteral("1") : QStringLiteral("0"));
        Janela::digitar(QString::number(p.lancamento.nf)); // -> Tipo
        QCOMPARE(foco(), w.CmbTipo);
        // Enter on the combo keeps "Entrada" and moves on; the real type is picked only after the
        // quantities, because changing it moves the focus to the reason.
        Janela::digitar({});       // -> boxes
        Janela::digitar(p.caixas); // -> units
        QCOMPARE(foco(), w.EdtQuantidade);
        Janela::digitar(p.unidades); // -> "Confirmar"
        QCOMPARE(foco(), w.BtnConfirmar);
        QCOMPARE(w.EdtQuantidade->text(), QString::number(p.esperado));
        if (p.tipo > 0) {
            w.CmbTipo->setFocus(Qt::MouseFocusReason);
            // Down moves from index 0 to index 1; End jumps to the last entry, the one the third
            // row expects as "DV".
            QTest::keyClick(w.CmbTipo, p.tipo == 1 ? Qt::Key_Down : Qt::Key_End);
            QCOMPARE(foco(), w.EdtMotivo); // a return opens the reason
            // Selects the reason left over from an earlier row so the typed text replaces it.
            QTest::keyClick(w.EdtMotivo, Qt::Key_A, Qt::ControlModifier);
            Janela::digitar(p.motivo); // -> the check box
            Janela::digitar({});       // -> "Confirmar"
        }
        QCOMPARE(foco(), w.BtnConfirmar);
        // Enter on the focused button confirms just as a click does.
        QTest::keyClick(w.BtnConfirmar, Qt::Key_Return);

        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask).size(), 1);
        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask)[0].text,
                 QStringLiteral("A quantidade esta correta?"));
        // The question defaults to No, so a stray Enter on it does not post the movement.
        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask)[0].defaultButton, Button::No);
        QCOMPARE(dlg.lastText(), kSucesso);
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
        // The signed quantity is added, so returns to the supplier lower the expected balance.
        saldo += p.lancamento.quantidade;
        QCOMPARE(estoque::naLista(leite), saldo);
        QCOMPARE(estoque::lancamentos(leite).last(), p.lancamento);
        // Cleared for the next one; the reason closes but keeps its text.
        QCOMPARE(w.EdtCodBarras->text(), QString());
        QCOMPARE(w.EdtNumNF->text(), QStringLiteral("0"));
        QCOMPARE(w.CmbTipo->currentIndex(), 0);
        QCOMPARE(w.EdtCaixas->text(), QStringLiteral("0"));
        QCOMPARE(w.EdtQuantidade->text(), QStringLiteral("0"));
        QVERIFY(!w.EdtMotivo->isEnabled());
        QCOMPARE(foco(), w.EdtCodBarras);
    }
    // After the loop the field still holds "troca" from the third row, while the fourth row's
    // entry was checked to carry "", so a closed reason is not posted.
    QCOMPARE(w.EdtMotivo->text(), QStringLiteral("troca"));
    // 24 − 12 + 3 + 12 = 27 units above the starting stock.
    QCOMPARE(estoque::naLista(leite), antes + 24 - 12 + 3 + 12);
    QCOMPARE(estoque::lancamentos(leite).size(), lancados + passos.size());

    // "Usar Esta Nota para Próxima entrada" keeps the invoice number.
    dlg.clear();
    dlg.queueAsk(Button::Yes);
    // With the box checked, a successful movement leaves the invoice number in place instead of
    // resetting it to "0".
    w.ChkEntrada->setChecked(true);
    j.ler(kCaixa);
    // After the lookup the focus is on the invoice field, so 777 goes there; the click then
    // confirms the proposed 1 box, 12 units.
    Janela::digitar(QStringLiteral("777"));
    QTest::mouseClick(w.BtnConfirmar, Qt::LeftButton);
    QCOMPARE(dlg.lastText(), kSucesso);
    QCOMPARE(w.EdtNumNF->text(), QStringLiteral("777"));
}

void TestMovimentoEstoque::confirmarRecusa_data() {
    QTest::addColumn<QString>("barras");
    QTest::addColumn<QString>("nf");
    QTest::addColumn<QString>("unidades");
    QTest::addColumn<bool>("sim");              // answer to "A quantidade esta correta?"
    QTest::addColumn<QStringList>("mensagens"); // after the lookup's own messages
    // Shared by the invoice-0, quantity-0 and negative-quantity rows.
    const QString informe = QStringLiteral("Informe o Nº da Nota Fisca/Pedido, e Quantidade.");
    // The lookup resets CodEmb, so the confirmation itself refuses with this text.
    QTest::newRow("unregistered barcode: nothing to confirm")
        << "999"
        << "10"
        << "5" << true << QStringList{"Produto não Cadastrado."};
    QTest::newRow("invoice 0") << kUnidade << "0"
                               << "5" << true << QStringList{informe};
    QTest::newRow("quantity 0") << kUnidade << "10"
                                << "0" << true << QStringList{informe};
    QTest::newRow("negative quantity") << kUnidade << "10"
                                       << "-2" << true << QStringList{informe};
    // With No, nothing is posted and no message follows the question.
    QTest::newRow("answered No") << kUnidade << "10"
                                 << "5" << false << QStringList{};
    // The conversion error is the only message, and it comes before the other checks.
    QTest::newRow("invoice not a number")
        << kUnidade << "1x"
        << "5" << true << QStringList{"'1x' não é um valor inteiro válido"};
}

void TestMovimentoEstoque::confirmarRecusa() {
    QFETCH(QString, barras);
    QFETCH(QString, nf);
    QFETCH(QString, unidades);
    QFETCH(bool, sim);
    QFETCH(QStringList, mensagens);
    ScriptedDialogs dlg;
    Janela j;
    TFrmMovimentoEstoque& w = j.w;
    // A barcode found earlier must not stand in for an unregistered one.
    j.ler(kCaixa);
    // A known barcode is read first so CodEmb holds a product before the row's own lookup.
    QVERIFY(UMovimentoEstoque::CodEmb == leite);
    // Used only when the row's barcode is unregistered; otherwise it stays queued until
    // dlg.clear() below drops it.
    dlg.queueAsk(Button::No); // "Deseja Cadastrar Agora?"
    j.ler(barras);
    // Only the "999" row uses a barcode with no product.
    const bool registrado = barras != u"999";
    // An unregistered barcode must reset CodEmb to 0 rather than keep the product found before it.
    QCOMPARE(UMovimentoEstoque::CodEmb, registrado ? leite : 0);
    if (!registrado) {
        QCOMPARE(dlg.messages().size(), 1);
        QCOMPARE(dlg.lastText(), QStringLiteral("Produto não Cadastrado."));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        const auto perguntas = dlg.calls(ScriptedDialogs::Kind::Ask);
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].text, QStringLiteral("Deseja Cadastrar Agora?"));
        QCOMPARE(perguntas[0].defaultButton, Button::No);
    }
    // Index 1 is a return, which enables the reason; after confirming, its state shows how far the
    // confirmation got.
    w.CmbTipo->setCurrentIndex(1); // a return: every confirmation closes the reason again
    QVERIFY(w.EdtMotivo->isEnabled());
    w.EdtNumNF->setText(nf);
    w.EdtQuantidade->setText(unidades);
    // Drops the lookup's dialogs so only the confirmation's messages are compared.
    dlg.clear();
    dlg.queueAsk(sim ? Button::Yes : Button::No);
    const int lancados = int(estoque::lancamentos(leite).size());
    QTest::mouseClick(w.BtnConfirmar, Qt::LeftButton);

    QStringList mostradas;
    for (const auto& m : dlg.messages())
        mostradas << m.text;
    QCOMPARE(mostradas, mensagens);
    QCOMPARE(estoque::lancamentos(leite).size(), lancados);
    // A refused confirmation keeps the fields, unlike a successful one, which clears them.
    QCOMPARE(w.EdtCodBarras->text(), barras); // nothing cleared
    QCOMPARE(w.EdtQuantidade->text(), unidades);
    QCOMPARE(w.EdtMotivo->isEnabled(), nf == u"1x"); // a conversion error stops before the checks
}

void TestMovimentoEstoque::seletorDevolveOCodigo() {
    ScriptedDialogs dlg;
    Janela j;
    TFrmMovimentoEstoque& w = j.w;
    // An empty field opens the picker; the first packaging of "LEITE" is the single unit.
    QVERIFY(lerCatalogo());
    {
        // Runs on the modal picker once it opens; the test requires every queued handler to have
        // run, checked through pendentes().
        Modais m({[](QWidget* seletor) {
            QCOMPARE(seletor->windowTitle(), QStringLiteral("Pesquisar Produto"));
            // "lei" filters the list, the first Enter moves to "Confirmar", and the second accepts
            // the first match.
            QTest::keyClicks(alvo(seletor), QStringLiteral("lei"));
            QTest::keyClick(alvo(seletor), Qt::Key_Return); // -> "Confirmar"
            QTest::keyClick(alvo(seletor), Qt::Key_Return);
        }});
        // Enter on an empty barcode field opens the picker instead of a lookup.
        QTest::keyClick(w.EdtCodBarras, Qt::Key_Return);
        QCOMPARE(m.pendentes(), 0);
    }
    // The chosen barcode is written back and looked up at once: CodEmb is set and no dialog
    // appears.
    QCOMPARE(w.EdtCodBarras->text(), kUnidade);
    QCOMPARE(UMovimentoEstoque::CodEmb, leite);
    QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
    // The picker must not leave UConsultaProduto::Entrada set.
    QVERIFY(!UConsultaProduto::Entrada);

    // Closed without a choice: nothing to look up.
    w.activateWindow(); // the offscreen platform does not give it back when the picker closes
    // Waits until the window is active again so the next key events reach it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.EdtCodBarras->clear();
    w.EdtCodBarras->setFocus(Qt::MouseFocusReason);
    // Escape closes the picker with no choice made.
    Modais fecha({[](QWidget* seletor) { QTest::keyClick(seletor, Qt::Key_Escape); }});
    QTest::keyClick(w.EdtCodBarras, Qt::Key_Return);
    QCOMPARE(fecha.pendentes(), 0);
    // With nothing chosen, the window asks for a code and CodEmb stays 0.
    QCOMPARE(dlg.lastText(), QStringLiteral("Informe o Código do Produto."));
    QCOMPARE(UMovimentoEstoque::CodEmb, 0);
}

// An unregistered barcode, "Yes" to registering it: the product registry opens over the window.
void TestMovimentoEstoque::cadastrarAgora()
{
    ScriptedDialogs dlg;
    Janela j;
    // Yes to "Deseja Cadastrar Agora?", which opens the product registry.
    dlg.queueAsk(Button::Yes);
    Modais m({[](QWidget* cadastro) {
        // The modal must be the product registry, and the wait cursor must already be gone when it
        // shows.
        QCOMPARE(cadastro->metaObject()->className(), "TFrmProduto");
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QTest::keyClick(cadastro, Qt::Key_Escape);
    }});
    j.ler(QStringLiteral("555"));
    QCOMPARE(m.pendentes(), 0);
    // Once closed, the registry's global pointer is back to null.
    QCOMPARE(FrmProduto, nullptr);
    QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask).size(), 1);
    // Registering was abandoned, so no product is selected.
    QCOMPARE(UMovimentoEstoque::CodEmb, 0);
}

void TestMovimentoEstoque::servidorRecusa_data() {
    QTest::addColumn<QString>("barras");
    QTest::addColumn<QString>("tipo");
    // -1 means the product created in initTestCase; 0 and 999999 are passed as they stand.
    QTest::addColumn<int>("emb");
    QTest::addColumn<bool>("aceito");
    // Of all the rows, only this one is accepted.
    QTest::newRow("entry") << kCaixa << "E" << -1 << true;
    QTest::newRow("unknown barcode") << "123"
                                     << "E" << 0 << false;
    // A packaging key that is not the one belonging to the box barcode.
    QTest::newRow("another product's key") << kCaixa << "E" << 999999 << false;
    QTest::newRow("no type") << kCaixa << "" << -1 << false;
    // Barcode of the product servidorRecusa creates and marks inactive.
    QTest::newRow("inactive product") << "7891000000024"
                                      << "E" << 0 << false;
}

void TestMovimentoEstoque::servidorRecusa() {
    QFETCH(QString, barras);
    QFETCH(QString, tipo);
    QFETCH(int, emb);
    QFETCH(bool, aceito);
    // A static initialised by a lambda runs once, on the first row, so the inactive product is
    // created a single time for all rows.
    static const int inativo = [] {
        TestDatabase& db = TestDatabase::instance();
        const int p =
            db.createProduct(StandardShop::instance().empresa, QStringLiteral("LEITE VELHO"), 1, 0,
                             QStringLiteral("7891000000024"));
        db.adminExec(QStringLiteral("UPDATE produto SET Situacao = 'I' WHERE Codigo = %1").arg(p));
        return p;
    }();
    // Calls the controller directly, bypassing the window; Kardex() reports whether the server
    // took the movement.
    TProdutoController c;
    TProdutoModel& m = c.ProdutoModel();
    m.CodigoBarras = barras;
    m.Quantidade = 5;
    m.NF = 9;
    m.TipoMovimento = tipo;
    m.CodEmbalagem = emb < 0 ? leite : emb;
    const int antes = estoque::naLista(leite);
    // Entries of both products are summed so a movement posted to the inactive product would also
    // show up.
    const int lancados =
        int(estoque::lancamentos(leite).size() + estoque::lancamentos(inativo).size());
    QCOMPARE(c.Kardex(), aceito);
    // Only an accepted movement adds its 5 units to the stock.
    QCOMPARE(estoque::naLista(leite), antes + (aceito ? 5 : 0));
    QCOMPARE(int(estoque::lancamentos(leite).size() + estoque::lancamentos(inativo).size()),
             lancados + (aceito ? 1 : 0));
}

void TestMovimentoEstoque::menuPrincipal() {
    ScriptedDialogs dlg;
    TFrmPrincipal principal;
    // Each pair is an entry of the "Estoque" menu and the title of the window it opens.
    for (const auto& [entrada, titulo] : QList<std::pair<QString, QString>>{
             {"Movimento", "Movimento de Estoque"}, {"Contagem Estoque", "Contagem do Estoque"}}) {
        Modais m({[titulo](QWidget* janela) {
            QCOMPARE(janela->windowTitle(), titulo);
            QCOMPARE(QApplication::overrideCursor(), nullptr); // the hourglass is gone once shown
            // Rejecting the modal window returns control to the menu action.
            static_cast<QDialog*>(janela)->reject();
        }});
        principal.acao(QStringLiteral("Estoque"), entrada)->trigger();
        QCOMPARE(m.pendentes(), 0);
    }
    // The movement window's global pointer is null again once it has closed.
    QCOMPARE(FrmMovimentoEstoque, nullptr);
    // Opening and closing both windows must raise no dialog.
    QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
}

QTEST_MAIN(TestMovimentoEstoque)
#include "test_movimento_estoque.moc"
