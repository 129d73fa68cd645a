// Users, salespeople and the login picker by keys against the test server: a user created in the
// window logs in with the password typed there and keeps it when changed without one; the
// register sent is the one picked for that record, else the user's own; the last manager can be
// neither deleted nor demoted; refused names are said; no list carries a password hash; closing
// either window puts the logged-in user's own row back; an employee with CPF, CEP and salary.
#include "kit/CicloCadastro.h"
#include "kit/Session.h"
#include "cash/UConsultaCaixa.h"
#include "controllers/UUsuarioController.h"
#include "data/Call.h"
#include "platform/AppConfig.h"
#include "platform/DateEdit.h"
#include "platform/ScriptedDialogs.h"
#include "registries/UConsultaLogin.h"
#include "registries/UUsuario.h"
#include "registries/UVendedor.h"
#include "support/Modais.h"
#include "support/ServidorHttp.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {
using Button = Dialogs::Button;

QVariant valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql);
}

int doUsuario(const QString& coluna, const QString& nome) {
    return valor(QStringLiteral("SELECT %1 FROM usuario WHERE Nome = '%2'").arg(coluna, nome))
        .toInt();
}

void mostrar(QDialog& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// True when the login lookup accepts the name and password the way the login window checks
// them (the server compares the password; the name is compared exactly).
bool entra(const QString& nome, const QString& senha) {
    TUsuarioController c;
    c.UsuarioModel().Nome = nome;
    c.UsuarioModel().Senha = senha;
    const ResultSet& u = DM->CdsUsuario;
    return c.ConsultaLogin() && !u.isEmpty() &&
           u.field(QStringLiteral("Nome")).asString() == nome;
}

// A step for the register picker: finds the register by name and confirms.
Modais::Passo escolherCaixa(const QString& nome) {
    return [nome](QWidget* m) {
        auto* p = qobject_cast<TFrmConsultaCaixa*>(m);
        QVERIFY(p);
        QTest::keyClicks(p->EdtNome, nome);
        apertar(p->BtnConfirmar);
    };
}

// The users window shown, the current row moved to the user with this name.
struct Usuarios {
    TFrmUsuario w;
    Usuarios() {
        FrmUsuario = &w;
        mostrar(w);
    }
    ~Usuarios() { FrmUsuario = nullptr; }
    void ir(const QString& nome) { QVERIFY(DM->CdsUsuario.locate(QStringLiteral("Nome"), nome)); }
    int codigo() const { return DM->CdsUsuario.field(QStringLiteral("Codigo")).asInteger(); }
};
} // namespace

class TestUsuarios : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int cx2 = 0, cx3 = 0;

    StandardShop& loja() { return StandardShop::instance(); }

private slots:
    void initTestCase() {
        dm = loja().makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        cx2 = db.createRegister(loja().empresa, QStringLiteral("CAIXA 02"));
        cx3 = db.createRegister(loja().empresa, QStringLiteral("CAIXA 03"));
        db.createUser(loja().empresa, QStringLiteral("ANA"), QStringLiteral("ana1"), false, cx2);
    }
    void init() { loja().loginAsManager(*dm); }

    // The company's only manager: deleting and demoting are refused, and the window says why.
    void ultimoGerenteRecusado() {
        ScriptedDialogs dlg;
        Usuarios u;
        u.ir(loja().gerenteNome);
        dlg.queueAsk(Button::Yes);
        apertar(u.w.btnDeletar);
        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask).value(0).text,
                 QStringLiteral("Deseja excluir o registro?"));
        QVERIFY2(dlg.lastText().startsWith(QStringLiteral("Erro ao excluir o registro.")) &&
                     dlg.lastText().contains(QStringLiteral("último gerente")),
                 qPrintable(dlg.describe()));
        QCOMPARE(doUsuario("Gerente", loja().gerenteNome), 1);

        u.ir(loja().gerenteNome);
        apertar(u.w.btnAlterar);
        apertar(u.w.RdCaixa);
        dlg.clear();
        apertar(u.w.BtnSalvar);
        QCOMPARE(dlg.lastText(), QStringLiteral("A empresa precisa de ao menos um gerente."));
        QVERIFY(u.w.ciclo()->navegando());
        QCOMPARE(doUsuario("Gerente", loja().gerenteNome), 1);
        QCOMPARE(doUsuario("TCaixa", loja().gerenteNome), 0);
    }

    // Names the server refuses: the window says why and nothing is stored.
    void nomeRecusado_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("name in use") << "CAIXA1"
                                     << "Já existe um usuário com este nome.";
        QTest::newRow("empty name") << ""
                                    << "Informe o nome do usuário.";
    }
    void nomeRecusado() {
        QFETCH(QString, nome);
        QFETCH(QString, mensagem);
        ScriptedDialogs dlg;
        Usuarios u;
        const int antes = valor(QStringLiteral("SELECT COUNT(*) FROM usuario")).toInt();
        apertar(u.w.btnNovo);
        QTest::keyClicks(u.w.EdtNome, nome);
        apertar(u.w.RdCaixa);
        apertar(u.w.BtnSalvar);
        QCOMPARE(dlg.lastText(), mensagem);
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("TILVAR"));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM usuario")).toInt(), antes);
    }

    // A cashier created by keys on CAIXA 02 logs in with the password typed; changed without a
    // password she keeps it; only a register picked for the record being saved is sent.
    void usuarioCriadoEAlterado() {
        ScriptedDialogs dlg;
        {
            Usuarios u;
            QCOMPARE(u.w.EdtSenha->echoMode(), QLineEdit::Password);
            apertar(u.w.btnNovo);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(u.w.EdtNome));
            QTest::keyClicks(u.w.EdtNome, QStringLiteral("Maria"));
            QTest::keyClick(u.w.EdtNome, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(u.w.EdtSenha));
            QTest::keyClicks(u.w.EdtSenha, QStringLiteral("segredo "));
            u.w.EdtSenha->insert(QStringLiteral("ç")); // no key for it in the test driver
            {
                Modais m({escolherCaixa(QStringLiteral("caixa 02"))});
                apertar(u.w.BtnPesquisar);
                QCOMPARE(m.pendentes(), 0);
            }
            QCOMPARE(u.w.EdtCaixa->text(), QStringLiteral("CAIXA 02"));
            apertar(u.w.RdCaixa);
            apertar(u.w.BtnSalvar);
            QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                     qPrintable(dlg.describe()));
            // No list carries anything of a password.
            const ResultSet& lista = DM->CdsUsuario;
            QVERIFY(lista.rowCount() >= 4);
            QVERIFY(!lista.hasColumn(QStringLiteral("Senha")));

            // A register picked while changing ANA, then Maria changed with no pick and no
            // password: Maria keeps her register and her password.
            u.ir(QStringLiteral("ANA"));
            apertar(u.w.btnAlterar);
            {
                Modais m({escolherCaixa(QStringLiteral("CAIXA 03"))});
                apertar(u.w.BtnPesquisar);
            }
            apertar(u.w.BtnSalvar);
            u.ir(QStringLiteral("Maria"));
            QCOMPARE(u.w.EdtCaixa->text(), QStringLiteral("CAIXA 02"));
            QCOMPARE(u.w.EdtSenha->text(), QString());
            QVERIFY(u.w.RdCaixa->isChecked());
            apertar(u.w.btnAlterar);
            apertar(u.w.RdGerente);
            apertar(u.w.BtnSalvar);

            // "Novo" starts with no register, whatever was picked before.
            apertar(u.w.btnNovo);
            QCOMPARE(u.w.EdtCaixa->text(), QString());
            QTest::keyClicks(u.w.EdtNome, QStringLiteral("PEDRO"));
            QTest::keyClicks(u.w.EdtSenha, QStringLiteral("p1"));
            apertar(u.w.RdCaixa);
            apertar(u.w.BtnSalvar);
        }
        QCOMPARE(doUsuario("Caixa", QStringLiteral("ANA")), cx3);
        QCOMPARE(doUsuario("Caixa", QStringLiteral("Maria")), cx2);
        QCOMPARE(doUsuario("Gerente", QStringLiteral("Maria")), 1);
        QCOMPARE(doUsuario("TCaixa", QStringLiteral("Maria")), 0);
        QVERIFY(valor(QStringLiteral("SELECT Caixa FROM usuario WHERE Nome = 'PEDRO'")).isNull());
        QVERIFY(entra(QStringLiteral("Maria"), QStringLiteral("segredo ç")));
        QVERIFY(!entra(QStringLiteral("maria"), QStringLiteral("segredo ç")));

        // A new password replaces the old one.
        {
            Usuarios u;
            u.ir(QStringLiteral("Maria"));
            apertar(u.w.btnAlterar);
            QTest::keyClicks(u.w.EdtSenha, QStringLiteral("nova"));
            apertar(u.w.BtnSalvar);
        }
        QVERIFY(entra(QStringLiteral("Maria"), QStringLiteral("nova")));
        QVERIFY(!entra(QStringLiteral("Maria"), QStringLiteral("segredo ç")));
    }

    // Closing the users window, or the salespeople window after its login picker, puts the
    // logged-in user's own row back: here a manager who is not the first in the list.
    void fecharDevolveUsuarioLogado_data() {
        QTest::addColumn<bool>("vendedor");
        QTest::newRow("users window") << false;
        QTest::newRow("salespeople window with the login picker") << true;
    }
    void fecharDevolveUsuarioLogado() {
        QFETCH(bool, vendedor);
        if (valor(QStringLiteral("SELECT COUNT(*) FROM usuario WHERE Nome = 'SUPERVISORA'"))
                .toInt() == 0)
            TestDatabase::instance().createUser(loja().empresa, QStringLiteral("SUPERVISORA"),
                                                QStringLiteral("sup1"), true, 0);
        loja().loginAs(*dm, QStringLiteral("SUPERVISORA"), QStringLiteral("sup1"));
        ScriptedDialogs dlg;
        if (vendedor) {
            TFrmVendedor w;
            FrmVendedor = &w;
            mostrar(w);
            apertar(w.btnNovo);
            w.PageControl1->setCurrentIndex(2);
            Modais m({[](QWidget* j) {
                auto* p = qobject_cast<TFrmConsultaLogin*>(j);
                QVERIFY(p);
                QCOMPARE(p->windowTitle(), QStringLiteral("Consulta Login"));
                QTest::keyClicks(p->EdtNome, QStringLiteral("an"));
                QTest::keyClick(p->EdtNome, Qt::Key_Return); // leaving the name goes to Confirmar
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p->BtnConfirmar));
                QTest::keyClick(p->BtnConfirmar, Qt::Key_Return);
            }});
            apertar(w.BtnLogin);
            QCOMPARE(m.pendentes(), 0);
            QCOMPARE(
                w.EdtLogin->text(),
                valor(QStringLiteral("SELECT Codigo FROM usuario WHERE Nome = 'ANA'")).toString());
            QTest::keyClick(&w, Qt::Key_Escape);
            FrmVendedor = nullptr;
        } else {
            Usuarios u;
            QVERIFY(DM->CdsUsuario.rowCount() > 1);
            QTest::keyClick(&u.w, Qt::Key_Escape);
        }
        const ResultSet& s = DM->CdsUsuario;
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.field(QStringLiteral("Nome")).asString(), QStringLiteral("SUPERVISORA"));
        QVERIFY(s.field(QStringLiteral("Gerente")).asBoolean());
        QVERIFY(!s.hasColumn(QStringLiteral("Senha"))); // nothing of the password comes back
    }

    // An employee typed with CPF, CEP (street, city and state from the lookup), phone, admission
    // date and salary "1.234,50"; empty birth and dismissal dates and an empty sex; saved again
    // unchanged, the salary stays 1234.50. An empty admission date stops the save.
    void funcionarioComCpfECep() {
        ServidorHttp viaCep([](const QByteArray&) {
            return ServidorHttp::resposta(
                "200 OK", "application/json; charset=utf-8",
                QStringLiteral("{\"logradouro\": \"Rua da Aurora\", \"localidade\": \"Recife\","
                               " \"uf\": \"PE\"}")
                    .toUtf8());
        });
        appConfig().servicos.viaCep = viaCep.base() + u'/';
        ScriptedDialogs dlg;
        TFrmVendedor w;
        FrmVendedor = &w;
        mostrar(w);
        auto e = [&w](const char* n) { return w.edit(QLatin1String(n)); };
        const int antes = valor(QStringLiteral("SELECT COUNT(*) FROM vendedor")).toInt();

        apertar(w.btnNovo);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e("EdtNome")));
        digitar(&w, QStringLiteral("joana prado"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e("edtCEP")));
        digitar(&w, QStringLiteral("50050-000")); // leaving the CEP looks it up
        QCOMPARE(e("EdtCidade")->text(), QStringLiteral("RECIFE"));
        QCOMPARE(e("EdtEstado")->text(), QStringLiteral("PE"));
        // Enter through the rest of the page goes on to the next page.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e("EdtRG")));
        digitarEm(e("EdtCPF"), QStringLiteral("529.982.247-25"));
        digitarEm(e("EdtFone"), QStringLiteral("81987654321"));
        w.PageControl1->setCurrentIndex(2);
        digitarEm(e("EdtCargo"), QStringLiteral("vendedora"));
        digitarEm(e("EdtSalario"), QStringLiteral("1.234,50"));
        QCOMPARE(w.cmbSexo->currentText(), QString());

        // No admission date: the conversion error, nothing sent, still entering.
        apertar(w.BtnSalvar);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), 1);
        QVERIFY(!w.ciclo()->navegando());
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM vendedor")).toInt(), antes);

        w.PageControl1->setCurrentIndex(1);
        digitarEm(w.EdtDataAdmissao, QStringLiteral("01032024"));
        dlg.clear();
        apertar(w.BtnSalvar);
        QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                 qPrintable(dlg.describe()));
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("Pedido de Venda"));
        QCOMPARE(w.PageControl1->currentIndex(), 0);

        const QString onde = QStringLiteral(" FROM vendedor WHERE Nome = 'JOANA PRADO'");
        auto col = [&](const char* c) {
            return valor(QStringLiteral("SELECT ") + QLatin1String(c) + onde);
        };
        QCOMPARE(col("CPF").toString(), QStringLiteral("529.982.247-25"));
        QCOMPARE(col("Cep").toString(), QStringLiteral("50050-000"));
        QCOMPARE(col("Endereco").toString(), QStringLiteral("RUA DA AURORA"));
        QCOMPARE(col("Fone").toString(), QStringLiteral("81987654321"));
        QCOMPARE(col("CAST(Salario AS CHAR)").toString(), QStringLiteral("1234.5000"));
        QCOMPARE(col("Sexo").toString(), QString());
        QCOMPARE(col("DATE_FORMAT(DataAdmissao, '%d/%m/%Y')").toString(),
                 QStringLiteral("01/03/2024"));
        QVERIFY(col("Nascimento").isNull());
        QVERIFY(col("DataDemissao").isNull());

        QVERIFY(DM->CdsVendedor.locate(QStringLiteral("Operador"), QStringLiteral("JOANA PRADO")));
        QCOMPARE(e("EdtSalario")->text(), QStringLiteral("1.234,50"));
        apertar(w.btnAlterar);
        apertar(w.BtnSalvar);
        QCOMPARE(col("CAST(Salario AS CHAR)").toString(), QStringLiteral("1234.5000"));
        QCOMPARE(col("CPF").toString(), QStringLiteral("529.982.247-25"));
        FrmVendedor = nullptr;
    }
};

QTEST_MAIN(TestUsuarios)
#include "test_usuarios.moc"
