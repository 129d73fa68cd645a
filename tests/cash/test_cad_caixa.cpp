// The register registry by keys against the test server: a register typed in the window is
// stored with the server's key; one without movements is deleted; one that ever had a movement
// is refused and the window says why; a "No" deletes nothing.
#include "kit/CicloCadastro.h"
#include "cash/UCadCaixa.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "platform/ScriptedDialogs.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
using Button = Dialogs::Button;

// Counts through the admin connection, so the result is what the server stored, not what the
// window's dataset holds. COUNT(*) always returns one row, so rows[0][0] exists even when nothing
// matches.
int registros(const QString& nome) {
    Call q(TestDatabase::instance().adminConnection(),
           QStringLiteral("SELECT COUNT(*) FROM caixa WHERE NomeCaixa = :n"));
    q.setString(QStringLiteral("n"), nome);
    return q.open().rows[0][0].toInt();
}
} // namespace

class TestCadCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;

private slots:
    void initTestCase() {
        dm = StandardShop::instance().makeDataModule();
        StandardShop::instance().loginAsManager(*dm);
    }

    // Both the typed name and the typed location are given in lower case, yet the checks below
    // expect "CAIXA BALCAO" and "ENTRADA", so the window stores and shows them in upper case.
    void novoCaixaPorTeclas() {
        ScriptedDialogs dlg;
        TFrmCaixa w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Cadastro do Caixa"));
        // Before "Novo" the window is only browsing: the edit panel and "Salvar" are disabled.
        QVERIFY(!w.PnCadastro->isEnabled());
        QVERIFY(!w.BtnSalvar->isEnabled());
        // Space on the focused button presses it, and "Novo" must put the cursor in the name
        // field.
        QTest::keyClick(w.btnNovo, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.EdtNome));
        digitar(&w, QStringLiteral("caixa balcao"));
        digitar(&w, QStringLiteral("entrada"));
        // Leaving the location goes to "Salvar"; Enter there saves.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.BtnSalvar));
        QTest::keyClick(w.BtnSalvar, Qt::Key_Return);
        QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                 qPrintable(dlg.describe()));
        // A successful save takes the registry cycle back to browsing.
        QVERIFY(w.ciclo()->navegando());
        QCOMPARE(registros(QStringLiteral("CAIXA BALCAO")), 1);
        // The key shown in the code field must be the CaixaID the server gave the stored row, not
        // something the window made up.
        QVERIFY(DM->CdsCaixa.locate(QStringLiteral("NomeCaixa"), QStringLiteral("CAIXA BALCAO")));
        QCOMPARE(w.EdtCodigo->text(), DM->CdsCaixa.field(QStringLiteral("CaixaID")).asString());
        QCOMPARE(w.edtLozalizacao->text(), QStringLiteral("ENTRADA"));
    }

    void excluir_data() {
        // "restam" is how many registers with the row's name remain once the attempt is over.
        QTest::addColumn<bool>("movimento"); // the register was opened once (and closed)
        QTest::addColumn<bool>("sim");       // the question answered Yes
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<int>("restam");
        QTest::newRow("never used: deleted") << false << true << "Registro apagado com sucesso."
                                             << "Pedido de Venda" << 0;
        QTest::newRow("had a movement: refused with the reason")
            << true << true
            << "Erro ao excluir o registro: O caixa possui movimentos e não pode ser excluído."
            << "Erro" << 1;
        // An empty message and caption mean no message window may appear at all.
        QTest::newRow("answered No: nothing") << false << false << ""
                                              << "" << 1;
    }
    void excluir() {
        QFETCH(bool, movimento);
        QFETCH(bool, sim);
        QFETCH(QString, mensagem);
        QFETCH(QString, legenda);
        QFETCH(int, restam);
        // The counter lives across rows, so each row gets its own name ("PDV TESTE 1", "PDV TESTE
        // 2", ...). Registers that survive stay on the server, and a unique name keeps the count
        // from mixing rows.
        static int n = 0;
        const QString nome = QStringLiteral("PDV TESTE %1").arg(++n);
        const int id =
            TestDatabase::instance().createRegister(StandardShop::instance().empresa, nome);
        // Opening with 50 and then closing leaves the register closed but with a movement on
        // record. Only that history should block the deletion.
        if (movimento) {
            TCaixaController c;
            c.CaixaModel().CaixaId = id;
            c.CaixaModel().ValorInicial = 50;
            QVERIFY(c.AbrirCaixa());
            TCaixaController f;
            f.CaixaModel().CaixaId = id;
            QVERIFY(f.FecharCaixa());
        }
        ScriptedDialogs dlg;
        TFrmCaixa w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Moving the dataset's current row is enough to bring the register into the window's
        // fields, as the next check shows.
        QVERIFY(DM->CdsCaixa.locate(QStringLiteral("NomeCaixa"), nome));
        QCOMPARE(w.EdtNome->text(), nome);
        // The question is asked while the key click is being handled, so its answer has to be
        // queued before the click.
        dlg.queueAsk(sim ? Button::Yes : Button::No);
        QTest::keyClick(w.BtnExcluir, Qt::Key_Space);
        // Exactly one question, captioned "Caixa", is asked in every row, including the refused
        // one and the "No" one.
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Ask), 1);
        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask)[0].caption, QStringLiteral("Caixa"));
        if (mensagem.isEmpty()) {
            QCOMPARE(dlg.messages().size(), 0);
        } else {
            QCOMPARE(dlg.lastText(), mensagem);
            QCOMPARE(dlg.lastMessage()->caption, legenda);
        }
        QCOMPARE(registros(nome), restam);
        // The fields show the list's current row, whatever happened.
        QCOMPARE(w.EdtNome->text(), DM->CdsCaixa.field(QStringLiteral("NomeCaixa")).asString());
    }
};

QTEST_MAIN(TestCadCaixa)
#include "test_cad_caixa.moc"
