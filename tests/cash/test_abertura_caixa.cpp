// Opening the register, the register picker and the operator picker against the real server.
#include "cash/UAberturaCaixa.h"
#include "cash/UConsultaCaixa.h"
#include "cash/UFechamentoCaixa.h"
#include "cash/USangria.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UConsultaVendedor.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Acts on the next modal window once it shows and is active; closes it if the action left it open.
void quandoModal(std::function<void(QWidget*)> acao) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, acao] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || !m->isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        acao(m);
        if (m->isVisible())
            m->close();
    });
    timer->start();
}

// The open movement of a register as the server holds it.
struct Movimento {
    int abertos = 0; // open movements
    int codFunc = -1;
    double valorInicial = 0;
};

Movimento movimentoAberto(int caixaId) {
    Call q(TestDatabase::instance().adminConnection(),
           QStringLiteral("SELECT COUNT(*) AS n, MAX(CodFunc) AS f, MAX(ValorInicial) AS v "
                          "FROM caixa_movimento WHERE CaixaID = :id AND Aberto = 1"));
    q.setInt(QStringLiteral("id"), caixaId);
    ResultSet r;
    r.load(q.open());
    return {r.field(QStringLiteral("n")).asInteger(), r.field(QStringLiteral("f")).asInteger(),
            r.field(QStringLiteral("v")).asFloat()};
}

// Starting amount as the client reads it (Sp_ValorInicial).
double valorInicial(int caixaId) {
    TCaixaController c;
    c.CaixaModel().CaixaId = caixaId;
    if (!c.ConsultaValorInicial())
        return -1;
    return c.CaixaModel().ValorInicial;
}

int abrirPorController(int caixaId, double valor) {
    TCaixaController c;
    c.CaixaModel().CaixaId = caixaId;
    c.CaixaModel().ValorInicial = valor;
    c.CaixaModel().CodFunc = 1;
    return c.AbrirCaixa();
}

// The opening window shown as the main window opens it.
struct Abertura {
    TFrmAberturaCaixa w;
    Abertura() {
        FrmAberturaCaixa = &w;
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("window did not become active");
    }
    ~Abertura() { FrmAberturaCaixa = nullptr; }
    // Enter from the amount goes to "Confirmar", Enter there presses it.
    void confirmar() {
        w.EdtValorInicial->setFocus();
        QTest::keyClick(w.EdtValorInicial, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.BtnConfirmar));
        QTest::keyClick(w.BtnConfirmar, Qt::Key_Return);
    }
};

} // namespace

class TestAberturaCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int pdv10 = 0, pdv11 = 0;
    int vAna = 0, vMarcos = 0, vMaria = 0;
    // Only a manager opens a register; this one also works the register CAIXA 01.
    int gerenteDeCaixa = 0;
    const QString nomeGerenteDeCaixa = QStringLiteral("SUPERVISORA");

    StandardShop& loja() { return StandardShop::instance(); }
    void entrar(bool gerente) {
        if (gerente)
            loja().loginAsManager(*dm);
        else
            loja().loginAs(*dm, nomeGerenteDeCaixa, QStringLiteral("superv123"));
    }

private slots:
    void initTestCase() {
        dm = loja().makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        // "PDV 1" is no register: typing it finds the first name that begins with it.
        pdv10 = db.createRegister(loja().empresa, QStringLiteral("PDV 10"));
        pdv11 = db.createRegister(loja().empresa, QStringLiteral("PDV 11"));
        gerenteDeCaixa = db.createUser(loja().empresa, nomeGerenteDeCaixa, QStringLiteral("superv123"),
                                       true, loja().caixaId);
        vAna = db.createSalesperson(loja().empresa, QStringLiteral("ANA PAULA"));
        vMarcos =
            db.createSalesperson(loja().empresa, QStringLiteral("MARCOS LIMA"), loja().gerenteId);
        vMaria =
            db.createSalesperson(loja().empresa, QStringLiteral("MARIA SOUZA"), loja().operadorId);
    }

    void init() { UAberturaCaixa::CodFunc = 0; }

    void opensTheRegister_data() {
        QTest::addColumn<bool>("gerente");
        QTest::addColumn<QString>("registro"); // register to create ("" = none)
        QTest::addColumn<QString>("caixa");    // typed into edtCaixa ("" = as prefilled)
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("aberto");  // register the server opened
        QTest::addColumn<double>("esperado"); // starting amount the client reads back

        QTest::newRow("the user's own register, decimal comma") << false << ""
                                                               << ""
                                                               << "150,50"
                                                               << "CAIXA 01" << 150.5;
        QTest::newRow("partial name takes the first register beginning with it")
            << true << ""
            << "pdv 1"
            << "20"
            << "PDV 10" << 20.0;
        QTest::newRow("zero is sent and then reads as closed") << true << "GAVETA ZERO"
                                                               << "GAVETA ZERO"
                                                               << "0"
                                                               << "GAVETA ZERO" << 0.0;
    }
    void opensTheRegister() {
        QFETCH(bool, gerente);
        QFETCH(QString, registro);
        QFETCH(QString, caixa);
        QFETCH(QString, valor);
        QFETCH(QString, aberto);
        QFETCH(double, esperado);
        if (!registro.isEmpty())
            TestDatabase::instance().createRegister(loja().empresa, registro);
        entrar(gerente);
        const int usuario = gerente ? loja().gerenteId : gerenteDeCaixa;

        ScriptedDialogs dlg;
        Abertura a;
        QCOMPARE(a.w.windowTitle(), QStringLiteral("Abertura de Caixa"));
        QCOMPARE(a.w.EdtOperador->text(), gerente ? loja().gerenteNome : nomeGerenteDeCaixa);
        QCOMPARE(a.w.edtCaixa->text(), gerente ? QString() : loja().caixaNome);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a.w.EdtValorInicial));
        if (!caixa.isEmpty())
            a.w.edtCaixa->setText(caixa);
        QTest::keyClicks(a.w.EdtValorInicial, valor);
        a.confirmar();

        QVERIFY2(dlg.hasMessage(QStringLiteral("O caixa está aberto.")),
                 qPrintable(dlg.describe()));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("TILVAR"));
        QCOMPARE(a.w.result(), int(QDialog::Accepted));
        QVERIFY(!a.w.isVisible());

        TCaixaController c;
        c.CaixaModel().Fechamento = false;
        QVERIFY(c.Consultar());
        QVERIFY(dm->CdsCaixa.locate(QStringLiteral("NomeCaixa"), aberto));
        const int id = dm->CdsCaixa.field(QStringLiteral("CaixaID")).asInteger();
        QCOMPARE(valorInicial(id), esperado);
        const Movimento m = movimentoAberto(id);
        QCOMPARE(m.abertos, 1);
        // No operator picked in this opening: the logged-in user's code is sent.
        QCOMPARE(m.codFunc, usuario);
        if (aberto == QStringLiteral("PDV 10"))
            QCOMPARE(movimentoAberto(pdv11).abertos, 0);
    }

    void refusesAndSendsNothing_data() {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("jaAberto"); // the register is opened (with 75) beforehand
        QTest::addColumn<int>("tipo");      // ScriptedDialogs::Kind
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco"); // control focused afterwards

        const int msg = int(ScriptedDialogs::Kind::Message);
        QTest::newRow("empty amount") << "RECUSA A"
                                      << "" << false << msg << "Informe o valor Inicial."
                                      << "EdtValorInicial";
        QTest::newRow("amount with a decimal point")
            << "RECUSA B"
            << "12.50" << false << int(ScriptedDialogs::Kind::Error)
            << "'12.50' não é um valor de ponto flutuante válido"
            << "";
        QTest::newRow("negative amount")
            << "RECUSA C"
            << "-5" << false << msg << "O valor inicial não pode ser negativo."
            << "EdtValorInicial";
        QTest::newRow("no register name") << ""
                                          << "10" << false << msg << "Informe o Caixa."
                                          << "edtCaixa";
        QTest::newRow("no register begins with the name")
            << "INEXISTENTE"
            << "10" << false << msg
            << "Nenhum caixa com o nome \"INEXISTENTE\" foi encontrado. O caixa não foi aberto."
            << "edtCaixa";
        QTest::newRow("register already open")
            << "RECUSA D"
            << "10" << true << msg
            << "O caixa RECUSA D já está aberto. Feche-o antes de abri-lo novamente."
            << "EdtValorInicial";
    }
    void refusesAndSendsNothing() {
        QFETCH(QString, caixa);
        QFETCH(QString, valor);
        QFETCH(bool, jaAberto);
        QFETCH(int, tipo);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        entrar(true);
        int id = 0;
        if (caixa.startsWith(QStringLiteral("RECUSA")))
            id = TestDatabase::instance().createRegister(loja().empresa, caixa);
        if (jaAberto)
            QVERIFY(abrirPorController(id, 75));

        ScriptedDialogs dlg;
        Abertura a;
        a.w.edtCaixa->setText(caixa);
        QTest::keyClicks(a.w.EdtValorInicial, valor);
        a.confirmar();

        QCOMPARE(dlg.messages().size(), 1);
        QCOMPARE(int(dlg.lastMessage()->kind), tipo);
        QCOMPARE(dlg.lastText(), mensagem);
        QVERIFY(a.w.isVisible());
        if (!foco.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        if (id) {
            const Movimento m = movimentoAberto(id);
            QCOMPARE(m.abertos, jaAberto ? 1 : 0);
            if (jaAberto)
                QCOMPARE(m.valorInicial, 75.0); // the first opening stands
        }
    }

    void refusesWhenTheRegisterListCannotBeLoaded() {
        entrar(true);
        const int id =
            TestDatabase::instance().createRegister(loja().empresa, QStringLiteral("SEM LISTA"));
        ScriptedDialogs dlg;
        Abertura a;
        a.w.edtCaixa->setText(QStringLiteral("SEM LISTA"));
        QTest::keyClicks(a.w.EdtValorInicial, QStringLiteral("10"));
        TestDatabase::instance().deactivateCompany(loja().empresa); // the server refuses every call
        a.confirmar();
        TestDatabase::instance().reactivateCompany(loja().empresa);

        QCOMPARE(
            dlg.lastText(),
            QStringLiteral("Não foi possível carregar a lista de caixas. O caixa não foi aberto."));
        QVERIFY(a.w.isVisible());
        QCOMPARE(movimentoAberto(id).abertos, 0);
    }

    void operatorPickedForTheOpeningIsSent() {
        entrar(true);
        const int id =
            TestDatabase::instance().createRegister(loja().empresa, QStringLiteral("COM OPERADOR"));
        ScriptedDialogs dlg;
        Abertura a;
        a.w.edtCaixa->setText(QStringLiteral("COM OPERADOR"));
        quandoModal([&](QWidget* m) {
            auto* picker = qobject_cast<TFrmConsultaVendedor*>(m);
            QVERIFY(picker);
            QCOMPARE(UConsultaVendedor::Tela, QStringLiteral("AberturaCaixa"));
            QTest::keyClicks(picker->EdtNome, QStringLiteral("mari"));
            QTest::keyClick(picker->EdtNome, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker->GridVendedor));
            QTest::keyClick(picker->GridVendedor, Qt::Key_Return); // Enter on the list picks
        });
        a.w.BtnPesqOperador->click();

        QCOMPARE(a.w.EdtOperador->text(), loja().operadorNome); // MARIA's login
        QCOMPARE(a.w.edtCaixa->text(), loja().caixaNome);       // ...and that login's register
        QCOMPARE(UAberturaCaixa::CodFunc, vMaria);
        QVERIFY(a.w.operadorEscolhido());
        QCOMPARE(a.w.focusWidget(), static_cast<QWidget*>(a.w.EdtValorInicial));
        a.w.activateWindow(); // the offscreen platform does not give it back by itself
        QVERIFY(QTest::qWaitForWindowActive(&a.w));

        // The operator's register came in with it; open the one of this test instead.
        a.w.edtCaixa->setText(QStringLiteral("COM OPERADOR"));
        QTest::keyClicks(a.w.EdtValorInicial, QStringLiteral("30"));
        a.confirmar();
        QVERIFY2(dlg.hasMessage(QStringLiteral("O caixa está aberto.")),
                 qPrintable(dlg.describe()));
        QCOMPARE(movimentoAberto(id).codFunc, vMaria);
    }

    // Prefix search: the first name beginning with the text in either case; no match stays.
    void operatorPickerSearch() {
        TFrmConsultaVendedor picker;
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Pesquisar Operador"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker.EdtNome));
        const ResultSet& lista = dm->CdsVendedor;
        QCOMPARE(lista.rowCount(), 3);
        auto atual = [&] { return lista.field(QStringLiteral("Operador")).asString(); };

        QTest::keyClicks(picker.EdtNome, QStringLiteral("ma"));
        QCOMPARE(picker.EdtNome->text(), QStringLiteral("MA")); // upper case
        QCOMPARE(atual(), QStringLiteral("MARCOS LIMA"));
        QTest::keyClicks(picker.EdtNome, QStringLiteral("ri"));
        QCOMPARE(atual(), QStringLiteral("MARIA SOUZA"));
        QCOMPARE(picker.GridVendedor->currentIndex().row(), lista.currentRow());
        QTest::keyClicks(picker.EdtNome, QStringLiteral("X"));
        QCOMPARE(atual(), QStringLiteral("MARIA SOUZA"));
        // Arrow keys in the search field walk the list.
        QTest::keyClick(picker.EdtNome, Qt::Key_Up);
        QCOMPARE(atual(), QStringLiteral("MARCOS LIMA"));

        QStringList titulos;
        for (int c = 0; c < picker.GridVendedor->model()->columnCount(); ++c)
            titulos << picker.GridVendedor->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titulos, QStringList({"Código", "Nome", "Login"}));
    }

    void operatorPickerConfirmsByMode_data() {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<bool>("fecha");
        QTest::newRow("AberturaCaixa") << "AberturaCaixa" << true;
        QTest::newRow("Sangria") << "Sangria" << true;
        QTest::newRow("ContasPagar") << "ContasPagar" << true;
        QTest::newRow("any other mode") << "Outra" << false;
    }
    void operatorPickerConfirmsByMode() {
        QFETCH(QString, tela);
        QFETCH(bool, fecha);
        TFrmAberturaCaixa abertura;
        TFrmSangria sangria;
        FrmAberturaCaixa = &abertura;
        FrmSangria = &sangria;
        abertura.EdtOperador->setText(QStringLiteral("ANTES"));
        abertura.edtCaixa->setText(QStringLiteral("ANTES"));
        sangria.EdtOperador->setText(QStringLiteral("ANTES"));
        UAberturaCaixa::CodFunc = -1;

        UConsultaVendedor::Tela = tela;
        TFrmConsultaVendedor picker;
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QTest::keyClicks(picker.EdtNome, QStringLiteral("MARIA"));
        picker.BtnConfirmar->click();
        FrmAberturaCaixa = nullptr;
        FrmSangria = nullptr;

        QCOMPARE(picker.isVisible(), !fecha);
        const bool abertura_ = tela == QStringLiteral("AberturaCaixa");
        QCOMPARE(abertura.EdtOperador->text(),
                 abertura_ ? loja().operadorNome : QStringLiteral("ANTES"));
        QCOMPARE(abertura.edtCaixa->text(), abertura_ ? loja().caixaNome : QStringLiteral("ANTES"));
        QCOMPARE(UAberturaCaixa::CodFunc, abertura_ ? vMaria : -1);
        // The withdrawal takes the operator's login key, not its login name.
        QCOMPARE(sangria.EdtOperador->text(), tela == QStringLiteral("Sangria")
                                                  ? QString::number(loja().operadorId)
                                                  : QStringLiteral("ANTES"));
    }

    void registerPickerForClosingListsOpenRegistersAndHandsOneBack() {
        TestDatabase& db = TestDatabase::instance();
        const int aberto = db.createRegister(loja().empresa, QStringLiteral("ZETA ABERTO"));
        const int fechado = db.createRegister(loja().empresa, QStringLiteral("ZETA FECHADO"));
        QVERIFY(abrirPorController(aberto, 40));

        TFrmFechamentoCaixa fechamento;
        FrmFechamentoCaixa = &fechamento;
        TFrmFechamentoCaixa::NCaixa = 0;
        UConsultaCaixa::Tela = QStringLiteral("FechaCaixa");
        TFrmConsultaCaixa picker;
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Consulta do Caixa"));
        QVERIFY(picker.BtnPesquisar->isHidden());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker.EdtNome));
        ResultSet& lista = dm->CdsCaixa;
        const int colId = lista.columnIndex(QStringLiteral("CaixaID"));
        for (int r = 0; r < lista.rowCount(); ++r)
            QCOMPARE(movimentoAberto(lista.fieldAt(r, colId).asInteger()).abertos, 1);
        QVERIFY(lista.locate(QStringLiteral("CaixaID"), aberto));
        QVERIFY(!lista.locate(QStringLiteral("CaixaID"), fechado));
        lista.first();

        QTest::keyClicks(picker.EdtNome, QStringLiteral("zeta"));
        QTest::keyClick(picker.EdtNome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker.GridCaixa));
        QTest::keyClick(picker.GridCaixa, Qt::Key_Return); // Enter on the list picks
        FrmFechamentoCaixa = nullptr;

        QVERIFY(!picker.isVisible());
        QCOMPARE(TFrmFechamentoCaixa::NCaixa, aberto);
        QCOMPARE(fechamento.EdtCaixa->text(), QStringLiteral("ZETA ABERTO"));
    }

    void registerPickerForUsersListsEveryRegister() {
        const int n =
            TestDatabase::instance().createRegister(loja().empresa, QStringLiteral("ZZ NOVO"));
        UConsultaCaixa::Tela = QStringLiteral("usuario");
        TFrmConsultaCaixa picker;
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QVERIFY(dm->CdsCaixa.locate(QStringLiteral("CaixaID"), n)); // closed, still listed
        QCOMPARE(dm->CdsCaixa.rowCount(), picker.GridCaixa->model()->rowCount());
        picker.BtnConfirmar->click();
        QVERIFY(!picker.isVisible());
    }
};

QTEST_MAIN(TestAberturaCaixa)
#include "test_abertura_caixa.moc"
