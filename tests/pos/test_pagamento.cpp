// Payment window: the split, the change, the refusal, the cancellation and the receipt question,
// driven from the keyboard on the real window.
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/UTipoPagamento.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

void limparVenda()
{
    Venda::Debito = Venda::Credito = Venda::Dinheiro = Venda::Cheque = 0;
    Venda::Outros = Venda::Pix = Venda::Troco = 0;
    Venda::TipoPagamento.clear();
    Venda::ImprimirCumpo = false;
}

QWidget* alvo(QWidget* janela)
{
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == janela ? f : janela;
}

} // namespace

class TestPagamento : public QObject {
    Q_OBJECT

private slots:
    void pagamento_data()
    {
        QTest::addColumn<QString>("devido");
        // Steps: a key ("F1" "F5" "F6" "F8" "F11" "Esc" "Tab" "Enter"), or "Campo=texto" typed
        // into that field after focusing it.
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QList<int>>("respostas");  // answers to the questions, in order
        QTest::addColumn<bool>("fechada");
        QTest::addColumn<QList<double>>("split");    // Dinheiro, Debito, Credito, Cheque, Pix, Outros, Troco
        QTest::addColumn<QString>("textoTroco");
        QTest::addColumn<QStringList>("perguntas");
        QTest::addColumn<QString>("aviso");          // the warning shown, "" for none
        QTest::addColumn<QString>("tipoPagamento");
        QTest::addColumn<bool>("imprimir");

        const QString cupom = QStringLiteral("Deseja Imprimir o Cupom ?");
        const QString cancelar = QStringLiteral("Deseja Cancelar o Pagamento?");
        using L = QList<double>;

        QTest::newRow("cash 100 for 80 gives change 20")
            << "80" << QStringList{"F1", "EdtDinheiro=100,00", "Tab", "F11"} << QList<int>{int(Button::Yes)}
            << true << L{100, 0, 0, 0, 0, 0, 20} << "20,00" << QStringList{cupom} << "" << "" << true;
        QTest::newRow("Enter leaves the cash field as Tab does")
            << "80" << QStringList{"F1", "EdtDinheiro=100", "Enter", "F11"} << QList<int>{}
            << true << L{100, 0, 0, 0, 0, 0, 20} << "20,00" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("cash 50 and debit 30 for 80")
            << "80" << QStringList{"F1", "EdtDinheiro=50,00", "Tab", "EdtDebito=30,00", "F11"} << QList<int>{}
            << true << L{50, 30, 0, 0, 0, 0, 0} << "0" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("10,10 and 20,20 for 30,30 add up to the cent")
            << "30,3" << QStringList{"F1", "EdtDebito=10,10", "EdtCredito=20,20", "F11"} << QList<int>{}
            << true << L{0, 10.10, 20.20, 0, 0, 0, 0} << "0" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("every means at once")
            << "100" << QStringList{"F1", "EdtDebito=10", "EdtCredito=20", "EdtCheque=30", "EdtPix=15",
                                    "EdtOutros=25", "F11"} << QList<int>{}
            << true << L{0, 10, 20, 30, 15, 25, 0} << "0" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("F11 without the values panel: the whole amount is missing")
            << "80" << QStringList{"F11"} << QList<int>{}
            << false << L{0, 0, 0, 0, 0, 0, 0} << "0" << QStringList{}
            << "Faltam lançar: R$80 Reais." << "" << false;
        QTest::newRow("F11 short by 12,50")
            << "80" << QStringList{"F1", "EdtDebito=67,50", "F11"} << QList<int>{}
            << false << L{0, 67.5, 0, 0, 0, 0, 0} << "0" << QStringList{}
            << "Faltam lançar: R$12,5 Reais." << "" << false;
        QTest::newRow("overpaid by card: negative remainder")
            << "80" << QStringList{"F1", "EdtDebito=90", "F11"} << QList<int>{}
            << false << L{0, 90, 0, 0, 0, 0, 0} << "0" << QStringList{}
            << "Faltam lançar: R$-10 Reais." << "" << false;
        QTest::newRow("F11 while still in the cash field computes the change")
            << "80" << QStringList{"F1", "EdtDinheiro=100", "F11"} << QList<int>{}
            << true << L{100, 0, 0, 0, 0, 0, 20} << "20,00" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("cash lowered after a change: the change goes")
            << "80" << QStringList{"F1", "EdtDinheiro=100", "Tab", "EdtDinheiro=50", "Tab", "F11"} << QList<int>{}
            << false << L{50, 0, 0, 0, 0, 0, 0} << "0" << QStringList{}
            << "Faltam lançar: R$30 Reais." << "" << false;
        QTest::newRow("cash lowered and F11 at once: no stale change closes it")
            << "80" << QStringList{"F1", "EdtDinheiro=100", "Tab", "EdtDinheiro=50", "F11"} << QList<int>{}
            << false << L{50, 0, 0, 0, 0, 0, 0} << "0" << QStringList{}
            << "Faltam lançar: R$30 Reais." << "" << false;
        QTest::newRow("F5 settles the whole amount by debit")
            << "80" << QStringList{"F5"} << QList<int>{int(Button::Yes)}
            << true << L{0, 80, 0, 0, 0, 0, 0} << "0" << QStringList{cupom} << "" << "" << true;
        QTest::newRow("F6 by credit")
            << "1234,5" << QStringList{"F6"} << QList<int>{}
            << true << L{0, 0, 1234.5, 0, 0, 0, 0} << "0" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("F8 by Pix")
            << "80" << QStringList{"F8"} << QList<int>{}
            << true << L{0, 0, 0, 0, 80, 0, 0} << "0" << QStringList{cupom} << "" << "" << false;
        QTest::newRow("F11 refused then F5: debit alone, the cash read before is dropped")
            << "80" << QStringList{"F1", "EdtDinheiro=50", "Tab", "F11", "F5"} << QList<int>{}
            << true << L{0, 80, 0, 0, 0, 0, 0} << "0" << QStringList{cupom}
            << "Faltam lançar: R$30 Reais." << "" << false;
        QTest::newRow("Esc answered No changes nothing")
            << "80" << QStringList{"F1", "EdtDinheiro=100", "Tab", "Esc"} << QList<int>{int(Button::No)}
            << false << L{0, 0, 0, 0, 0, 0, 20} << "20,00" << QStringList{cancelar} << "" << "" << false;
        QTest::newRow("Esc answered Yes cancels without the receipt question")
            << "80" << QStringList{"F1", "EdtDinheiro=100", "Tab", "Esc"} << QList<int>{int(Button::Yes)}
            << true << L{0, 0, 0, 0, 0, 0, 20} << "0" << QStringList{cancelar} << "" << "Cancelado" << false;
    }

    void pagamento()
    {
        QFETCH(QString, devido);
        QFETCH(QStringList, passos);
        QFETCH(QList<int>, respostas);
        QFETCH(bool, fechada);
        QFETCH(QList<double>, split);
        QFETCH(QString, textoTroco);
        QFETCH(QStringList, perguntas);
        QFETCH(QString, aviso);
        QFETCH(QString, tipoPagamento);
        QFETCH(bool, imprimir);

        ScriptedDialogs dlg;
        for (int r : respostas)
            dlg.queueAsk(Button(r));
        limparVenda();

        TFrmTipoPagamento w;
        w.EdtTotalPedido->setText(devido);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        for (const QString& passo : passos) {
            QVERIFY2(w.isVisible(), qPrintable(QStringLiteral("closed before ") + passo));
            const int igual = passo.indexOf(QLatin1Char('='));
            if (igual > 0) {
                auto* campo = w.findChild<QLineEdit*>(passo.left(igual));
                QVERIFY(campo);
                campo->setFocus(Qt::MouseFocusReason);
                campo->selectAll();
                QTest::keyClicks(campo, passo.mid(igual + 1));
                continue;
            }
            static const QHash<QString, int> teclas{
                {"F1", Qt::Key_F1},   {"F5", Qt::Key_F5},       {"F6", Qt::Key_F6},
                {"F8", Qt::Key_F8},   {"F11", Qt::Key_F11},     {"Esc", Qt::Key_Escape},
                {"Tab", Qt::Key_Tab}, {"Enter", Qt::Key_Return}};
            QVERIFY(teclas.contains(passo));
            QTest::keyClick(alvo(&w), Qt::Key(teclas.value(passo)));
        }

        QCOMPARE(!w.isVisible(), fechada);
        const QList<double> obtido{Venda::Dinheiro, Venda::Debito, Venda::Credito, Venda::Cheque,
                                   Venda::Pix,      Venda::Outros, Venda::Troco};
        QCOMPARE(obtido, split);
        QCOMPARE(w.EdtTroco->text(), textoTroco);
        QStringList feitas;
        for (const auto& c : dlg.calls(ScriptedDialogs::Kind::Ask)) {
            feitas << c.text;
            QCOMPARE(c.caption, QStringLiteral("TILVAR"));
            QCOMPARE(c.defaultButton, Button::No);
        }
        QCOMPARE(feitas, perguntas);
        const auto avisos = dlg.calls(ScriptedDialogs::Kind::Message);
        if (aviso.isEmpty()) {
            QVERIFY2(avisos.isEmpty(), qPrintable(dlg.describe()));
        } else {
            QVERIFY2(!avisos.isEmpty(), qPrintable(dlg.describe()));
            QCOMPARE(avisos.last().text, aviso);
            QCOMPARE(avisos.last().caption, QStringLiteral("TILVAR"));
            QCOMPARE(avisos.last().icon, Dialogs::Icon::Warning);
        }
        QCOMPARE(Venda::TipoPagamento, tipoPagamento);
        QCOMPARE(Venda::ImprimirCumpo, imprimir);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), 0);
    }

    // A field that is not a number stops F11 with the conversion error; the amounts read before
    // it keep their values and the window stays open.
    void campoInvalidoParaNoF11()
    {
        ScriptedDialogs dlg;
        limparVenda();
        TFrmTipoPagamento w;
        w.EdtTotalPedido->setText(QStringLiteral("80"));
        w.show();
        w.Informar();
        w.EdtDinheiro->setText(QStringLiteral("30"));
        w.EdtDebito->setText(QStringLiteral("2x"));
        QTest::keyClick(&w, Qt::Key_F11);
        QVERIFY(w.isVisible());
        QCOMPARE(Venda::Dinheiro, 30.0);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), 1);
        QCOMPARE(dlg.lastText(), QStringLiteral("'2x' não é um valor de ponto flutuante válido"));
    }
};

QTEST_MAIN(TestPagamento)
#include "test_pagamento.moc"
