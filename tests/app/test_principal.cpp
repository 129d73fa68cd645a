// Main window: the permission gate of every entry and button, the caption and the layout.
#include "kit/Session.h"
#include "app/U_Principal.h"
#include "cash/UFechamentoCaixa.h"
#include "controllers/UCaixaController.h"
#include "pos/UPedido.h"
#include "support/TestDatabase.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Version.h"
#include "support/StandardShop.h"

#include <QAction>
#include <QMenuBar>
#include <QToolButton>
#include <QApplication>
#include <QTimer>
#include <QtTest>

class TestPrincipal : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;

    // Every gated way in: menu paths and buttons.
    static QList<QPair<QString, QString>> gatedEntries()
    {
        return {{"Cadastros", "Funcionários"}, {"Cadastros", "Produtos"}, {"Cadastros", "Fornecedores"},
                {"Cadastros", "Usuário"},      {"Cadastros", "Pix"},       {"Cadastros", "Tentativas de Acesso"}, {"Cadastros", "Tabela IBPT"},
                {"Estoque", "Movimento"},     {"Estoque", "Contagem Estoque"},
                {"Relatórios", "Curva ABC"},  {"Relatórios", "Vendas"},   {"Relatórios", "Fechamento"},
                {"Relatórios", "Estoque"},    {"Relatórios", "Cancelados"}, {"Caixa", "Cadastro"},
                {"Caixa", "Abertura"},        {"Caixa", "Fechamento"},    {"Contas", "Contas a Pagar"},
                {"Contas", "Contas a Receber"}};
    }
    static QStringList gatedButtons()
    {
        return {"BtnFornecedor", "BtnProdutos", "BtnEmbalagem", "btnCaixa", "BtnClientes", "BtnFuncionarios"};
    }

private slots:
    void initTestCase() { dm = StandardShop::instance().makeDataModule(); }

    void layoutAndCaption()
    {
        TFrmPrincipal w;
        w.show();
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("TILVAR - Sistema de Controle Gerêncial Versão: ") + programVersion());
        QStringList menus;
        for (QAction* a : w.MainMenu1->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({"Cadastros", "Estoque", "Vendas", "Relatórios", "Caixa", "Contas"}));
        for (const auto& [menu, entry] : gatedEntries())
            QVERIFY2(w.acao(menu, entry), qPrintable(menu + " > " + entry));
        QVERIFY(w.acao("Vendas", "Pedido de Vendas"));
        const QStringList captions = {"Fornecedor", "Produtos", "Embalagem", "Caixa", "Usuário", "Funcionários", "Venda"};
        const QStringList names = {"BtnFornecedor", "BtnProdutos", "BtnEmbalagem", "btnCaixa", "BtnClientes", "BtnFuncionarios", "BtnPedido"};
        int lastX = -1;
        for (int i = 0; i < names.size(); ++i) {
            auto* b = w.findChild<QToolButton*>(names[i]);
            QVERIFY2(b, qPrintable(names[i]));
            QCOMPARE(b->text(), captions[i]);
            QVERIFY(b->x() > lastX); // left to right in this order
            lastX = b->x();
        }
        QCOMPARE(w.findChild<QToolButton*>("BtnSair")->text(), QStringLiteral("Sair"));
        QCOMPARE(w.size(), w.screen()->geometry().size()); // the whole monitor
    }

    void cashierIsRefusedEverywhereButTheSaleEntry()
    {
        StandardShop::instance().loginAsCashier(*dm);
        ScriptedDialogs dlg;
        TFrmPrincipal w;
        int expected = 0;
        for (const auto& [menu, entry] : gatedEntries()) {
            w.acao(menu, entry)->trigger();
            ++expected;
            QCOMPARE(dlg.messages().size(), expected);
            QCOMPARE(dlg.lastText(), QStringLiteral("Este login não tem permissão!"));
            QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("TILVAR"));
            QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
        }
        for (const QString& name : gatedButtons()) {
            w.findChild<QToolButton*>(name)->click();
            QCOMPARE(dlg.messages().size(), ++expected);
            QCOMPARE(dlg.lastText(), QStringLiteral("Este login não tem permissão!"));
        }
        dlg.clear();
        w.acao("Vendas", "Pedido de Vendas")->trigger();
        w.findChild<QToolButton*>("BtnPedido")->click();
        for (const auto& m : dlg.messages())
            QVERIFY2(m.text != QStringLiteral("Este login não tem permissão!"), qPrintable(dlg.describe()));
    }

    void registerGuards();

    void managerPassesTheGate()
    {
        StandardShop::instance().loginAsManager(*dm);
        ScriptedDialogs dlg;
        TFrmPrincipal w;
        // Whatever window an entry opens is closed as soon as it shows.
        QTimer closer;
        closer.setInterval(30);
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        });
        closer.start();
        for (const auto& [menu, entry] : gatedEntries()) {
            if (entry == QStringLiteral("Fechamento") && menu == QStringLiteral("Caixa"))
                continue; // has its own open-register guard
            w.acao(menu, entry)->trigger();
        }
        for (const auto& m : dlg.messages())
            QVERIFY2(m.text != QStringLiteral("Este login não tem permissão!"), qPrintable(dlg.describe()));
    }
};

// Presses F10 on whatever modal window shows (the till leaves only that way) and notes its class.
class ModalWatcher : public QObject {
public:
    QStringList seen;
    ModalWatcher()
    {
        m_timer.setInterval(30);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible())
                return;
            seen << QString::fromLatin1(m->metaObject()->className());
            QTest::keyClick(m, Qt::Key_F10);
            if (m->isVisible())
                m->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

void TestPrincipal::registerGuards()
{
    const auto& shop = StandardShop::instance();
    ScriptedDialogs dlg;
    TFrmPrincipal w;

    // Closed register: no sale screen, even for a manager no closing window.
    shop.loginAsCashier(*dm);
    {
        ModalWatcher watch;
        w.BtnPedido->click();
        QVERIFY(watch.seen.isEmpty());
        QCOMPARE(dlg.lastText(), QStringLiteral("Este caixa esta fechado !"));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
    }
    shop.loginAsManager(*dm);
    {
        ModalWatcher watch;
        w.acao("Caixa", "Fechamento")->trigger();
        QVERIFY(watch.seen.isEmpty());
        QCOMPARE(dlg.lastText(), QStringLiteral("O caixa está Fechado."));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
    }

    // The starting-amount question failing: the sale screen opens all the same.
    shop.loginAsCashier(*dm);
    shop.lembrarSessao(shop.operadorNome, shop.operadorSenha); // the till reloads the operator's row
    TestDatabase::instance().adminExec(QStringLiteral("RENAME TABLE caixa_movimento TO caixa_movimento_fora"));
    {
        ModalWatcher watch;
        w.acao("Vendas", "Pedido de Vendas")->trigger();
        TestDatabase::instance().adminExec(QStringLiteral("RENAME TABLE caixa_movimento_fora TO caixa_movimento"));
        QVERIFY2(watch.seen == QStringList{"TFrmPedido"}, qPrintable(dlg.describe()));
        QVERIFY(FrmPedido == nullptr);
    }

    // Open register: the sale entry and the closing window open.
    // (opened by the manager, as Caixa > Abertura does)
    QVERIFY(shop.abrirCaixaDoOperador(*dm, 150));
    dlg.clear();
    {
        ModalWatcher watch;
        w.BtnPedido->click();
        QCOMPARE(watch.seen, QStringList{"TFrmPedido"});
    }
    shop.loginAsManager(*dm);
    {
        ModalWatcher watch;
        w.acao("Caixa", "Fechamento")->trigger();
        QCOMPARE(watch.seen, QStringList{"TFrmFechamentoCaixa"});
        QVERIFY(FrmFechamentoCaixa == nullptr);
    }
    QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
}

QTEST_MAIN(TestPrincipal)
#include "test_principal.moc"
