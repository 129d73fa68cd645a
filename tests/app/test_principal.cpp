// Main window: the permission gate of every entry and button, the caption and the layout.
#include "app/U_Principal.h"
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
                {"Cadastros", "Usuário"},      {"Estoque", "Movimento"},   {"Estoque", "Contagem Estoque"},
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

QTEST_MAIN(TestPrincipal)
#include "test_principal.moc"
