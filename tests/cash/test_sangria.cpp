// Cash withdrawal: the amount formatting, the stored record, the voucher bytes and the refusals,
// on the real window against the test server.
#include "cash/USangria.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "platform/AppConfig.h"
#include "platform/FormatarNumero.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UConsultaVendedor.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

// Leading blanks centre s in 48 columns: "SANGRIA" has 7 characters, so (48 − 7) / 2 = 20 blanks.
QString centro(const QString& s)
{
    // Trailing blanks are not sent to the paper.
    return QString((48 - s.size()) / 2, u' ') + s;
}

// One stored row of the sangria table.
struct Gravada {
    double valor = 0;
    QString motivo;
    int operador = 0;
    int caixa = 0;
};

// The withdrawals stored so far, newest last.
QList<Gravada> gravadas()
{
    // Sorted by SangriaID, so the newest withdrawal comes last.
    Call q(TestDatabase::instance().adminConnection(),
           QStringLiteral("SELECT Valor, Motivo, Operador, CaixaID FROM sangria ORDER BY SangriaID"));
    QList<Gravada> out;
    const ResultData r = q.open();
    for (const auto& row : r.rows)
        out.append({row[0].toDouble(), row[1].toString(), int(row[2].toLongLong()), int(row[3].toLongLong())});
    return out;
}

} // namespace

// Slots share the test server's sangria table. Each check therefore compares counts before and
// after instead of absolute sizes. caixaFechadoRecusa closes the register, so it must stay the
// last slot.
class TestSangria : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    // Holds the capture file for the lifetime of the test object.
    QTemporaryDir dir;
    QString captura;

    // The till's supervisor step: the manager's login on this connection, then the cashier's
    // again; the server then allows one withdrawal.
    void consentir()
    {
        StandardShop::instance().loginAsManager(*dm);
        // Both logins go through dm, the connection the window's saves use.
        StandardShop::instance().loginAsCashier(*dm);
    }

    // Shows the window, presses "Novo" and fills the entry as a user would.
    void preencher(TFrmSangria& w, const QString& operador, const QString& motivo, const QString& valor)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // "Novo" puts the focus on EdtOperador, which the next line checks.
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.EdtOperador);
        QTest::keyClicks(w.EdtOperador, operador);
        // Moving the focus is what triggers each field's exit handling. For example, the reason
        // comes back in upper case.
        w.EdtMotivo->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(w.EdtMotivo, motivo);
        w.EdtValor->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(w.EdtValor, valor);
        QTest::keyClick(w.EdtValor, Qt::Key_Return); // Enter leaves the field as Tab does
    }

private slots:
    void initTestCase()
    {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        // The cashier's register is opened with 150 once for the whole class.
        QVERIFY(shop.abrirCaixaDoOperador(*dm, 150));
        captura = dir.filePath(QStringLiteral("sangria.bin"));
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
    }

    // Runs before every row, so the capture holds only the bytes of the current test.
    void init() { QFile::remove(captura); }

    void formatarNumero_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("formatado"); // "" = refused
        QTest::newRow("1500") << "1500" << "1.500,00";
        QTest::newRow("formatted again stays") << "1.500,00" << "1.500,00";
        QTest::newRow("decimal comma") << "250,5" << "250,50";
        QTest::newRow("zero") << "0" << "0,00";
        // Kept to two decimals, with points grouping the thousands.
        QTest::newRow("millions") << "1234567,891" << "1.234.567,89";
        QTest::newRow("letters") << "abc" << "";
        // The point is taken as a thousands separator, so "12.5" becomes 125.
        QTest::newRow("decimal point is not a decimal") << "12.5" << "125,00";
    }
    void formatarNumero()
    {
        QFETCH(QString, texto);
        QFETCH(QString, formatado);
        ScriptedDialogs dlg;
        QWidget janela;
        QLineEdit campo(&janela);
        // A second field holds the focus, so a refusal can be seen pulling it back to campo.
        QLineEdit outro(&janela);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        outro.setFocus();
        campo.setText(texto);
        const bool ok = FormatarNumero(&campo);
        QCOMPARE(ok, !formatado.isEmpty());
        if (ok) {
            QCOMPARE(campo.text(), formatado);
            QVERIFY(dlg.isEmpty());
        } else {
            // A refused text is left exactly as typed.
            QCOMPARE(campo.text(), texto);
            QCOMPARE(dlg.lastText(), QStringLiteral("Por favor, insira um valor numérico válido."));
            QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::None);
            QCOMPARE(QApplication::focusWidget(), &campo);
        }
    }

    void sangria_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("cupom");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<double>("gravado");
        QTest::newRow("1500 on screen: stored, the drawer opens, nothing printed")
            << "1500" << false << "1.500,00" << 1500.0;
        QTest::newRow("250,5 with voucher") << "250,5" << true << "250,50" << 250.5;
    }
    void sangria()
    {
        // Each row needs its own consent, because the server allows one withdrawal per consent.
        consentir();
        QFETCH(QString, valor);
        QFETCH(bool, cupom);
        QFETCH(QString, mostrado);
        QFETCH(double, gravado);
        const StandardShop& shop = StandardShop::instance();
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        // Counted before saving, so the check below sees exactly one new row.
        const int antes = int(gravadas().size());

        TFrmSangria w;
        // Set while the window runs and reset right after the save, before w goes out of scope.
        FrmSangria = &w;
        // The manager's code is entered; the voucher still names the logged-in cashier.
        preencher(w, QString::number(shop.gerenteId), QStringLiteral("troco para o banco"), valor);
        QCOMPARE(w.EdtValor->text(), mostrado);
        // Return on the amount moved the focus on to the save button.
        QCOMPARE(QApplication::focusWidget(), w.BtnSalvar);
        QCOMPARE(w.EdtMotivo->text(), QStringLiteral("TROCO PARA O BANCO"));
        QCOMPARE(w.lblCaixa->text(), QString::number(shop.caixaId));
        (cupom ? w.RdGeraNoCupom : w.RdNaTela)->setChecked(true);
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        FrmSangria = nullptr;

        QVERIFY2(!w.isVisible(), qPrintable(dlg.describe()));
        const auto perguntas = dlg.calls(ScriptedDialogs::Kind::Ask);
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].text, QStringLiteral("Deseja efetuar a Sangria ?"));
        // The question defaults to No, so the withdrawal happens only on an explicit Yes.
        QCOMPARE(perguntas[0].defaultButton, Button::No);
        const auto mensagens = dlg.messages();
        QCOMPARE(mensagens.size(), 1);
        QCOMPARE(mensagens[0].text, QStringLiteral("Sangria Efetuada com sucesso."));
        QCOMPARE(mensagens[0].icon, Dialogs::Icon::Information);

        const QList<Gravada> g = gravadas();
        QCOMPARE(g.size(), antes + 1);
        QCOMPARE(g.last().valor, gravado);
        QCOMPARE(g.last().motivo, QStringLiteral("TROCO PARA O BANCO"));
        // The stored operator is the code typed in, the manager's, even though the voucher prints
        // the cashier's name.
        QCOMPARE(g.last().operador, shop.gerenteId);
        QCOMPARE(g.last().caixa, shop.caixaId);

        QFile f(captura);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray pulso("\x1Bp\x00\x32\x64", 5); // the drawer, default settings
        if (!cupom) {
            // On screen, the capture holds the drawer pulse and nothing else.
            QCOMPARE(bytes.toHex(' '), pulso.toHex(' '));
            return;
        }
        QCOMPARE(bytes.count(pulso), 1);
        QVERIFY(bytes.indexOf(pulso) < bytes.indexOf(QByteArray("\x1B@"))); // as the voucher starts
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(bytes);
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs[0].fullCuts, 1);
        QStringList linhas = docs[0].lines;
        const QString regua(48, u'-');
        // Expected voucher: two blank lines, the centred header, the "SANGRIA" block, the date
        // placeholder, the fields, then five blank lines, 21 lines in all.
        const QStringList esperado{
            "", "", centro(shop.razaoSocial), centro(shop.endereco + ", " + shop.numero),
            centro("CNPJ:" + DM->CdsEmpresa.field("Cnpj").asString()), regua,
            centro("SANGRIA"), regua, "<data>", regua,
            "Operador:" + shop.operadorNome, "Motivo:TROCO PARA O BANCO", "Valor:" + mostrado,
            "Caixa Nº:" + QString::number(shop.caixaId), "Responsável.:__________________", regua,
            "", "", "", "", ""};
        // Sizes are compared first so that a mismatch prints the whole voucher.
        QVERIFY2(linhas.size() == esperado.size(), qPrintable(linhas.join(u'\n')));
        QVERIFY2(QRegularExpression(QStringLiteral("^ +Data/Hora: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d(:\\d\\d)?$"))
                     .match(linhas[8]).hasMatch(), qPrintable(linhas[8]));
        // The time varies between runs, so it is matched above and then replaced by the
        // placeholder before the full comparison.
        linhas[8] = QStringLiteral("<data>");
        QCOMPARE(linhas, esperado);
    }

    // "abc" keeps the focus with the formatting message; saving then stops at the conversion.
    void valorInvalido()
    {
        const StandardShop& shop = StandardShop::instance();
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        const int antes = int(gravadas().size());
        TFrmSangria w;
        preencher(w, QString::number(shop.operadorId), QStringLiteral("X"), QStringLiteral("abc"));
        QCOMPARE(QApplication::focusWidget(), w.EdtValor);
        QCOMPARE(dlg.lastText(), QStringLiteral("Por favor, insira um valor numérico válido."));
        // The record is emptied so the count below sees only the save's dialogs.
        dlg.clear();
        dlg.queueAsk(Button::Yes);
        w.BtnSalvar->click();
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), 1);
        QVERIFY(w.isVisible());
        // The entry panel stays enabled so the amount can be corrected.
        QVERIFY(w.PnDados->isEnabled());
        QCOMPARE(gravadas().size(), antes);
    }

    void camposVazios()
    {
        ScriptedDialogs dlg;
        TFrmSangria w;
        w.show();
        w.btnNovo->click();
        w.EdtOperador->setText(QStringLiteral("1"));
        w.BtnSalvar->click();
        // Empty reason and amount give the warning as the only dialog, and nothing is saved.
        QCOMPARE(dlg.calls().size(), 1);
        QCOMPARE(dlg.lastText(), QStringLiteral("Preencha os campos."));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        QVERIFY(w.isVisible());
    }

    // "Pesquisar" opens the operator picker, which writes the chosen operator's CodLogin.
    void pesquisarOperador()
    {
        const StandardShop& shop = StandardShop::instance();
        // A salesperson whose CodLogin is the cashier's code, so picking it writes that code back.
        // Typing "MAR" filters the picker to it.
        TestDatabase::instance().createSalesperson(shop.empresa, QStringLiteral("MARIA CAIXA"), shop.operadorId);
        ScriptedDialogs dlg;
        TFrmSangria w;
        FrmSangria = &w;
        w.show();
        w.btnNovo->click();
        bool visto = false;
        QTimer t;
        t.setInterval(20);
        connect(&t, &QTimer::timeout, this, [&] {
            auto* picker = qobject_cast<TFrmConsultaVendedor*>(QApplication::activeModalWidget());
            if (!picker || !picker->isVisible())
                return;
            t.stop();
            visto = true;
            QTest::keyClicks(picker->EdtNome, QStringLiteral("MAR"));
            picker->Confirmar();
            if (picker->isVisible())
                picker->reject();
        });
        t.start();
        // Opens the picker modally. The timer above drives it.
        w.BtnLogin->click();
        FrmSangria = nullptr;
        QVERIFY(visto);
        QCOMPARE(UConsultaVendedor::Tela, QStringLiteral("Sangria"));
        QCOMPARE(w.EdtOperador->text(), QString::number(shop.operadorId));
    }

    // A printer that is not there does not undo or hold the stored withdrawal: the failure is
    // reported and the window finishes as after any save.
    void impressoraAusenteNaoDesfaz()
    {
        consentir();
        const StandardShop& shop = StandardShop::instance();
        // The port is saved and restored after the save, so later tests print to the capture
        // again.
        const QString porta = appConfig().impressora.porta;
        // A path without the "file:" prefix, inside a directory that does not exist.
        appConfig().impressora.porta = dir.filePath(QStringLiteral("sem/impressora/lp0"));
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        const int antes = int(gravadas().size());
        TFrmSangria w;
        preencher(w, QString::number(shop.operadorId), QStringLiteral("X"), QStringLiteral("10"));
        w.RdGeraNoCupom->setChecked(true);
        w.BtnSalvar->click();
        appConfig().impressora.porta = porta;
        QCOMPARE(gravadas().size(), antes + 1);
        const auto mensagens = dlg.messages();
        // Two messages: the printing warning first, then the usual success.
        QCOMPARE(mensagens.size(), 2);
        QVERIFY2(mensagens[0].text.startsWith(
                     QStringLiteral("Sangria gravada, mas o comprovante não foi impresso: ")),
                 qPrintable(mensagens[0].text));
        QCOMPARE(mensagens[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(mensagens[1].text, QStringLiteral("Sangria Efetuada com sucesso."));
        QVERIFY(!w.isVisible());
    }

    // On a closed register the server refuses: after the question the failure is said, the entry
    // stays for another try.
    void caixaFechadoRecusa()
    {
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsManager(*dm);
        TCaixaController fecha;
        fecha.CaixaModel().CaixaId = shop.caixaId;
        // Closing needs the manager's login, which also counts as the consent.
        QVERIFY(fecha.FecharCaixa());
        shop.loginAsCashier(*dm); // the manager's login above also consented
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        const int antes = int(gravadas().size());
        TFrmSangria w;
        preencher(w, QString::number(shop.operadorId), QStringLiteral("X"), QStringLiteral("10"));
        w.BtnSalvar->click();
        QCOMPARE(dlg.calls().size(), 2); // the question, then the failure
        QCOMPARE(dlg.lastText(), QStringLiteral("A sangria não foi gravada. Verifique os dados e a "
                                                "conexão com o servidor e tente novamente."));
        QVERIFY(w.isVisible());
        QVERIFY(w.PnDados->isEnabled());
        // The save button stays enabled, so the same entry can be saved again.
        QVERIFY(w.BtnSalvar->isEnabled());
        QCOMPARE(gravadas().size(), antes);
    }
};

QTEST_MAIN(TestSangria)
#include "test_sangria.moc"
