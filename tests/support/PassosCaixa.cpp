#include "support/PassosCaixa.h"

#include "platform/Dialogs.h"
#include "pos/ULoginCancelamentos.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "support/StandardShop.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

Modais::Passo supervisor(Supervisor modo, std::function<void()> antesDeFechar) {
    return [modo, antesDeFechar](QWidget* m) {
        auto* w = qobject_cast<TFrmLoginCancelamentos*>(m);
        QVERIFY2(w, "a janela do supervisor era esperada");
        QCOMPARE(w->windowTitle(), QStringLiteral("Login Gerencial"));
        QCOMPARE(QApplication::focusWidget(), w->EdtUsuario);
        const StandardShop& shop = StandardShop::instance();
        switch (modo) {
        case Supervisor::Gerente:
            digitar(w, shop.gerenteNome);
            digitar(w, shop.gerenteSenha);
            digitar(w, QStringLiteral("CLIENTE DESISTIU"));
            QTest::keyClick(alvo(w), Qt::Key_Return); // on "Confirmar"
            QVERIFY(!w->isVisible());
            if (antesDeFechar)
                antesDeFechar(); // closed, the till not yet running on
            break;
        case Supervisor::NaoGerente:
            digitar(w, shop.operadorNome);
            digitar(w, shop.operadorSenha);
            digitar(w, QStringLiteral("TROCA"));
            QTest::keyClick(alvo(w), Qt::Key_Return);
            QVERIFY(w->isVisible());
            w->BtnFinalizar->click();
            break;
        case Supervisor::SenhaErrada:
            digitar(w, shop.gerenteNome);
            digitar(w, QStringLiteral("errada"));
            digitar(w, QStringLiteral("TROCA"));
            QTest::keyClick(alvo(w), Qt::Key_Return);
            QVERIFY(w->isVisible());
            QCOMPARE(QApplication::focusWidget(), w->EdtUsuario);
            w->close(); // the title bar's close button
            break;
        case Supervisor::MotivoVazio:
            digitar(w, shop.gerenteNome);
            digitar(w, shop.gerenteSenha);
            QTest::keyClick(alvo(w), Qt::Key_Return); // empty reason
            QTest::keyClick(alvo(w), Qt::Key_Return); // on "Confirmar"
            QVERIFY(w->isVisible());
            QTest::keyClick(alvo(w), Qt::Key_Escape);
            break;
        case Supervisor::Nenhum:
            QFAIL("nenhuma janela do supervisor era esperada");
        }
    };
}

Modais::Passo pagar(const QStringList& passos) {
    return [passos](QWidget* m) {
        auto* w = qobject_cast<TFrmTipoPagamento*>(m);
        QVERIFY2(w, "a janela de pagamento era esperada");
        for (const QString& p : passos) {
            QVERIFY2(w->isVisible(), qPrintable(QStringLiteral("fechada antes de ") + p));
            if (p == QLatin1String("Tab"))
                QTest::keyClick(alvo(w), Qt::Key_Tab);
            else if (p.size() <= 3 && p.startsWith(u'F'))
                QTest::keyClick(alvo(w), Qt::Key(Qt::Key_F1 + p.mid(1).toInt() - 1));
            else
                QTest::keyClicks(alvo(w), p);
        }
    };
}

QStringList textos(const QList<ScriptedDialogs::Call>& calls) {
    QStringList t;
    for (const auto& c : calls)
        t << c.text;
    return t;
}

void mostrarTelaCaixa(TFrmPedido*& frm) {
    frm = new TFrmPedido;
    FrmPedido = frm;
    frm->show();
    frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm));
}

void fecharTelaCaixa(TFrmPedido*& frm) {
    delete frm;
    frm = nullptr;
    FrmPedido = nullptr;
}
