// Dialogs (scripted and real), the general error handling, Enter-as-Tab, the date edit and the
// calculator, driven offscreen.
#include "platform/Calculadora.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/GuardedApplication.h"
#include "platform/QtDialogs.h"
#include "platform/Regional.h"
#include "platform/ScriptedDialogs.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// Runs `act` on the first visible modal widget, polling until one shows; closes it if `act`
// left it open so a failing check cannot hang the test.
void onModal(std::function<void(QWidget*)> act)
{
    // The timer lives on the heap and outlives this call. onModal is called before the blocking
    // dialog call, and the timer then fires inside the dialog's own event loop. It stops and
    // deletes itself at the first visible modal, so each onModal handles one dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Until the dialog is shown, or while a previous one is still closing, there may be no
        // visible modal, so the timer just waits for its next tick.
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        // A failing QVERIFY inside act returns only from that lambda. Rejecting the dialog here
        // ends its exec, so the test can go on and report the failure.
        if (modal->isVisible())
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
    });
    timer->start();
}

// Removes the '&' accelerator marks that button texts may carry, so "&Yes" compares as "Yes".
QString plainText(QString s) { return s.remove(u'&'); }

} // namespace

class TestPlatformWidgets : public QObject {
    Q_OBJECT

private slots:
    void scriptedDialogsAnswerAndRecord();
    void scriptedDialogsRestorePrevious();
    void runGuardedShowsExceptionMessage();
    void guardedApplicationCatchesHandlerErrors();
    void qtQuestionIsYesNoWithNoDefault();
    void qtMessageAndErrorCaptions();
    void qtInputBox();
    void brazilianLocaleTranslatesQt();
    void enterMovesFocusLikeTab();
    void dateEditAllowsNoDate();
    void calculatorComputes();
    void calculatorModal();
};

void TestPlatformWidgets::scriptedDialogsAnswerAndRecord()
{
    // Constructing a ScriptedDialogs makes it the target of dialogs() for its lifetime. Queued
    // answers are used in order, and every call is recorded.
    ScriptedDialogs d;
    QCOMPARE(Dialogs::installed(), &d);
    d.queueAsk(Dialogs::Button::Yes);
    QVERIFY(dialogs().yesNo(nullptr, QStringLiteral("Deseja excluir o registro?")));
    // Script exhausted: the question's default button (No).
    QVERIFY(!dialogs().yesNo(nullptr, QStringLiteral("Deseja efetuar a Sangria ?")));
    // Both questions are recorded, including the one that fell back to the default.
    QCOMPARE(d.count(ScriptedDialogs::Kind::Ask), 2);
    const auto asks = d.calls(ScriptedDialogs::Kind::Ask);
    QCOMPARE(asks[0].text, QStringLiteral("Deseja excluir o registro?"));
    // yesNo supplies the caption "TILVAR", the question icon, and Yes and No with No as the
    // default.
    QCOMPARE(asks[0].caption, QStringLiteral("TILVAR"));
    QCOMPARE(asks[0].icon, Dialogs::Icon::Question);
    QCOMPARE(asks[0].buttons, (QList<Dialogs::Button>{Dialogs::Button::Yes, Dialogs::Button::No}));
    QCOMPARE(asks[0].defaultButton, Dialogs::Button::No);
    QCOMPARE(asks[0].answer, Dialogs::Button::Yes);
    QCOMPARE(asks[1].answer, Dialogs::Button::No);

    d.queueInput(QStringLiteral("5"));
    // A std::nullopt answer plays a cancelled input box.
    d.queueInput(std::nullopt);
    QString value;
    QVERIFY(dialogs().input(nullptr, QStringLiteral("Informe o Quantidade."),
                            QStringLiteral("Quantidade:"), &value));
    QCOMPARE(value, QStringLiteral("5"));
    QVERIFY(!dialogs().input(nullptr, QStringLiteral("Informe o Quantidade."),
                             QStringLiteral("Quantidade:"), &value));
    QCOMPARE(value, QStringLiteral("5")); // a cancelled box leaves the value alone
    // Both queued inputs have been used.
    QCOMPARE(d.pendingAnswers(), 0);

    dialogs().message(nullptr, QStringLiteral("O caixa está Fechado."), QStringLiteral("TILVAR"),
                      Dialogs::Icon::Warning);
    QCOMPARE(d.lastText(), QStringLiteral("O caixa está Fechado."));
    QCOMPARE(d.lastMessage()->icon, Dialogs::Icon::Warning);
    QVERIFY(d.hasMessage(QStringLiteral("O caixa está Fechado.")));
    QCOMPARE(d.messages().size(), 1);
    QString why;
    // expectNone fails while any message is recorded and writes the offending text into why.
    QVERIFY(!d.expectNone(&why));
    QVERIFY(why.contains(QStringLiteral("O caixa está Fechado.")));

    d.clear();
    QVERIFY(d.expectNone());
    d.queueOpenFile(QStringLiteral("/tmp/a.jpg"));
    QCOMPARE(dialogs().openFileName(nullptr, QStringLiteral("Abrir"), QStringLiteral("*.jpg")),
             QStringLiteral("/tmp/a.jpg"));
    // With nothing queued, the file dialog answers an empty string, as a cancel does.
    QCOMPARE(dialogs().openFileName(nullptr, QStringLiteral("Abrir"), QStringLiteral("*.jpg")),
             QString());
}

void TestPlatformWidgets::scriptedDialogsRestorePrevious()
{
    // Nothing is installed between tests, since each ScriptedDialogs ends with its scope.
    QCOMPARE(Dialogs::installed(), nullptr);
    {
        ScriptedDialogs outer;
        {
            // The innermost instance receives the calls. Its destructor puts back the one it
            // replaced, like a stack.
            ScriptedDialogs inner;
            dialogs().message(nullptr, QStringLiteral("x"));
            QCOMPARE(inner.count(ScriptedDialogs::Kind::Message), 1);
            QVERIFY(outer.isEmpty());
        }
        QCOMPARE(Dialogs::installed(), &outer);
    }
    QCOMPARE(Dialogs::installed(), nullptr);
}

void TestPlatformWidgets::runGuardedShowsExceptionMessage()
{
    ScriptedDialogs d;
    // runGuarded returns true when the callable completes, and then shows nothing.
    QVERIFY(runGuarded(nullptr, [] {}));
    QVERIFY(d.expectNone());

    // An exception becomes an error dialog with the exception's what() as text and "Tilvar" as
    // caption, spelled differently from yesNo's "TILVAR". runGuarded then returns false.
    QVERIFY(!runGuarded(nullptr, [] { strToFloat(QStringLiteral("abc")); }));
    auto m = d.lastMessage();
    QVERIFY(m);
    QCOMPARE(m->kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(m->text, QStringLiteral("'abc' não é um valor de ponto flutuante válido"));
    QCOMPARE(m->caption, QStringLiteral("Tilvar"));
    QCOMPARE(m->icon, Dialogs::Icon::Error);

    QVERIFY(!runGuarded(nullptr, [] { throw std::runtime_error("Cep inválido."); }));
    QCOMPARE(d.lastText(), QStringLiteral("Cep inválido."));
    // Throwing a value that is not an exception shows "Erro desconhecido".
    QVERIFY(!runGuarded(nullptr, [] { throw 42; }));
    QCOMPARE(d.lastText(), QStringLiteral("Erro desconhecido"));
    QCOMPARE(d.count(ScriptedDialogs::Kind::Error), 3);
}

void TestPlatformWidgets::guardedApplicationCatchesHandlerErrors()
{
    // main constructs a GuardedApplication, so qApp is one in this test.
    QVERIFY(qobject_cast<GuardedApplication*>(qApp));
    ScriptedDialogs d;
    QPushButton button(QStringLiteral("Salvar"));
    int after = 0;
    // The clicked handler throws inside Qt's signal delivery. The test expects the application to
    // report it as an error dialog and keep running.
    QObject::connect(&button, &QPushButton::clicked, [] { strToInt(QStringLiteral("x")); });
    // pressed is emitted before clicked, so after counts every click regardless of the throw.
    QObject::connect(&button, &QPushButton::pressed, [&after] { ++after; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(d.count(ScriptedDialogs::Kind::Error), 1);
    QCOMPARE(d.lastText(), QStringLiteral("'x' não é um valor inteiro válido"));
    // The event loop goes on: the button still works.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(after, 2);
    QCOMPARE(d.count(ScriptedDialogs::Kind::Error), 2);
}

void TestPlatformWidgets::qtQuestionIsYesNoWithNoDefault()
{
    // QtDialogs opens real QMessageBox and QInputDialog windows, and onModal drives them.
    QtDialogs qt;
    QString title, text, yesText, noText, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    onModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        yesText = plainText(box->button(QMessageBox::Yes)->text());
        noText = plainText(box->button(QMessageBox::No)->text());
        defaultText = box->defaultButton() ? plainText(box->defaultButton()->text()) : QString();
        QTest::keyClick(box, Qt::Key_Return); // Enter takes the default
    });
    const auto answer = qt.ask(nullptr, QStringLiteral("Deseja excluir o registro?"),
                               QStringLiteral("TILVAR"), Dialogs::Icon::Question,
                               {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
    // Return activated the default button, so getting No proves No is the default.
    QCOMPARE(answer, Dialogs::Button::No);
    QCOMPARE(title, QStringLiteral("TILVAR"));
    QCOMPARE(text, QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(yesText, QStringLiteral("Sim"));
    QCOMPARE(noText, QStringLiteral("Não"));
    QCOMPARE(defaultText, QStringLiteral("Não"));

    onModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        box->button(QMessageBox::Yes)->click();
    });
    // yesNo returns true only when Yes is clicked.
    QVERIFY(qt.yesNo(nullptr, QStringLiteral("Confirma?")));

    onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Escape answers Cancel when Cancel is among the buttons, even though Yes is the default.
    QCOMPARE(qt.ask(nullptr, QStringLiteral("Sair?"), QStringLiteral("PDV"), Dialogs::Icon::Question,
                    {Dialogs::Button::Yes, Dialogs::Button::No, Dialogs::Button::Cancel},
                    Dialogs::Button::Yes),
             Dialogs::Button::Cancel);
}

void TestPlatformWidgets::qtMessageAndErrorCaptions()
{
    QtDialogs qt;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // grab records what the box shows, then clicks Ok so that message or error returns.
    auto grab = [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    };
    onModal(grab);
    qt.message(nullptr, QStringLiteral("Este caixa esta fechado !"), QStringLiteral("TILVAR"),
               Dialogs::Icon::Information);
    QCOMPARE(title, QStringLiteral("TILVAR"));
    QCOMPARE(text, QStringLiteral("Este caixa esta fechado !"));
    QCOMPARE(icon, QMessageBox::Information);

    // The error dialog: application title, error icon, a period after a bare message.
    onModal(grab);
    qt.error(nullptr, QStringLiteral("'abc' não é um valor de ponto flutuante válido"));
    QCOMPARE(title, QStringLiteral("Tilvar"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("'abc' não é um valor de ponto flutuante válido."));
    // errorDisplayText adds a period only when the text has no closing punctuation; endings in "."
    // or "!" are kept as they are.
    QCOMPARE(QtDialogs::errorDisplayText(QStringLiteral("Cep inválido.")), QStringLiteral("Cep inválido."));
    QCOMPARE(QtDialogs::errorDisplayText(QStringLiteral("Data Inválida!")), QStringLiteral("Data Inválida!"));
}

void TestPlatformWidgets::qtInputBox()
{
    QtDialogs qt;
    QString title, label, initial;
    onModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        QVERIFY(dlg);
        title = dlg->windowTitle();
        label = dlg->labelText();
        // The box opens with *value as its text. The first argument becomes the title and the
        // second the label.
        initial = dlg->textValue();
        dlg->setTextValue(QStringLiteral("3"));
        dlg->accept();
    });
    QString value = QStringLiteral("1");
    QVERIFY(qt.input(nullptr, QStringLiteral("Informe o Quantidade."), QStringLiteral("Quantidade:"),
                     &value));
    QCOMPARE(value, QStringLiteral("3"));
    QCOMPARE(title, QStringLiteral("Informe o Quantidade."));
    QCOMPARE(label, QStringLiteral("Quantidade:"));
    QCOMPARE(initial, QStringLiteral("1"));

    onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!qt.input(nullptr, QStringLiteral("x"), QStringLiteral("y"), &value));
    // A cancelled box leaves value at the "3" accepted earlier.
    QCOMPARE(value, QStringLiteral("3"));
}

void TestPlatformWidgets::brazilianLocaleTranslatesQt()
{
    // After installBrazilianLocale the default QLocale uses a decimal comma, and Qt's standard
    // button texts are translated.
    QVERIFY(installBrazilianLocale());
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    // Qt's own standard buttons now read in Portuguese.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(plainText(box.button(QMessageBox::Yes)->text()), QStringLiteral("Sim"));
    QCOMPARE(plainText(box.button(QMessageBox::No)->text()), QStringLiteral("Não"));
    QCOMPARE(plainText(box.button(QMessageBox::Cancel)->text()), QStringLiteral("Cancelar"));
}

void TestPlatformWidgets::enterMovesFocusLikeTab()
{
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* barcode = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* save = new QPushButton(QStringLiteral("Salvar"), &form);
    auto* other = new QPushButton(QStringLiteral("Outro"), &form);
    for (QWidget* w : std::initializer_list<QWidget*>{first, second, barcode, memo, save, other})
        layout->addWidget(w);
    // save is neither default nor auto-default, which leaves other as the only default button. Any
    // Return that reaches the dialog clicks other and raises defaults.
    save->setDefault(false);
    save->setAutoDefault(false);
    other->setDefault(true); // a dialog's default button must not fire from an edit
    int saved = 0, defaults = 0, scanned = 0;
    connect(save, &QPushButton::clicked, [&] { ++saved; });
    connect(other, &QPushButton::clicked, [&] { ++defaults; });
    connect(barcode, &QLineEdit::returnPressed, [&] { ++scanned; });
    EnterAsTab::install(&form);
    EnterAsTab::setExcluded(barcode);
    form.show();
    // Key clicks only move focus once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    // Return in a line edit moves focus to the next widget in tab order, and the default button is
    // not clicked.
    QCOMPARE(QApplication::focusWidget(), second);
    // The keypad Enter key behaves the same way.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), barcode);
    QCOMPARE(defaults, 0);

    // An excluded field gets Enter as Qt delivers it: its own handler, then the dialog's default.
    QTest::keyClick(barcode, Qt::Key_Return);
    QCOMPARE(scanned, 1);
    QCOMPARE(defaults, 1);
    QCOMPARE(QApplication::focusWidget(), barcode);

    // A multi-line edit keeps Enter as a new line.
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\n"));
    QCOMPARE(defaults, 1);
    QCOMPARE(QApplication::focusWidget(), memo);

    // Enter on a push button clicks it.
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    QCOMPARE(saved, 1);
    QCOMPARE(defaults, 1);

    // Shift+Enter is left alone.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(defaults, 1);

    // A window without Enter-as-Tab keeps Qt's behaviour.
    EnterAsTab::uninstall(&form);
    QVERIFY(!EnterAsTab::isInstalled(&form));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), first);
    // After uninstall, Return leaves focus in the line edit, and the dialog clicks its default
    // button.
    QCOMPARE(defaults, 2);
}

void TestPlatformWidgets::dateEditAllowsNoDate()
{
    DateEdit edit;
    // A new DateEdit shows the empty mask and reads as the zero date.
    QCOMPARE(edit.dateText(), QStringLiteral("  /  /    "));
    QVERIFY(edit.isEmptyDate());
    QVERIFY(edit.date().isZero());

    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    // Typed digits fill the mask around the fixed slashes.
    QTest::keyClicks(&edit, QStringLiteral("01022024"));
    QCOMPARE(edit.dateText(), QStringLiteral("01/02/2024"));
    QCOMPARE(edit.date(), TDateTime::encode(2024, 2, 1));
    QCOMPARE(strToDate(edit.dateText()), TDateTime::encode(2024, 2, 1));

    edit.setDate(TDateTime());
    QCOMPARE(edit.dateText(), DateEdit::emptyText());
    // setDate writes only the date part, so the 10:30 time is dropped.
    edit.setDate(TDateTime::encode(1999, 12, 31, 10, 30));
    QCOMPARE(edit.dateText(), QStringLiteral("31/12/1999"));

    // A date that does not exist reads as no date; converting its text is an error.
    edit.clearDate();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("31022024"));
    QCOMPARE(edit.dateText(), QStringLiteral("31/02/2024"));
    QVERIFY(!edit.hasValidDate());
    QVERIFY(edit.date().isZero());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, strToDate(edit.dateText()));

    // Half typed: not empty, not a date.
    edit.clearDate();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("12"));
    // A partly typed entry is neither empty nor a valid date.
    QVERIFY(!edit.isEmptyDate());
    QVERIFY(!edit.hasValidDate());
}

void TestPlatformWidgets::calculatorComputes()
{
    Calculadora calc;
    QCOMPARE(calc.windowTitle(), QStringLiteral("Calculadora"));
    // Buttons are found by objectName. A failing QVERIFY2 returns only from this lambda.
    auto click = [&](const char* name) {
        auto* b = calc.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(b, name);
        b->click();
    };
    // The display uses the decimal comma: 12,5 + 7 = 19,5.
    click("BtnCalc1");
    click("BtnCalc2");
    click("BtnCalcVirgula");
    click("BtnCalc5");
    click("BtnCalcSomar");
    click("BtnCalc7");
    click("BtnCalcIgual");
    QCOMPARE(calc.displayText(), QStringLiteral("19,5"));
    QCOMPARE(calc.value(), 19.5);
    // Operations chain left to right.
    click("BtnCalcMultiplicar");
    click("BtnCalc2");
    click("BtnCalcSubtrair");
    // Pressing an operator first finishes the pending one. 19,5 × 2 shows 39 when subtract is
    // pressed, and 39 − 9 then gives 30.
    QCOMPARE(calc.displayText(), QStringLiteral("39"));
    click("BtnCalc9");
    click("BtnCalcIgual");
    QCOMPARE(calc.value(), 30.0);
    click("BtnCalcDividir");
    click("BtnCalc0");
    click("BtnCalcIgual");
    // Dividing by zero shows "Erro" instead of a number, and Limpar brings the display back to
    // "0".
    QCOMPARE(calc.displayText(), QStringLiteral("Erro"));
    click("BtnCalcLimpar");
    QCOMPARE(calc.displayText(), QStringLiteral("0"));
}

void TestPlatformWidgets::calculatorModal()
{
    onModal([](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Calculadora"));
        // Typed keys work like the buttons. The first Return evaluates 2,5*4, and the second
        // confirms the dialog.
        QTest::keyClicks(w, QStringLiteral("2,5*4"));
        QTest::keyClick(w, Qt::Key_Return); // =
        QTest::keyClick(w, Qt::Key_Return); // confirm
    });
    // calcular runs the calculator modally and returns the confirmed value, or nothing when it is
    // cancelled.
    QCOMPARE(Calculadora::calcular(nullptr), std::optional<double>(10.0));
    onModal([](QWidget* w) {
        QTest::keyClicks(w, QStringLiteral("7"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Escape cancels, so neither the typed 7 nor the starting value 3.0 comes back.
    QCOMPARE(Calculadora::calcular(nullptr, 3.0), std::optional<double>());
}

int main(int argc, char** argv)
{
    // A GuardedApplication is built here instead of using QTEST_MAIN, so
    // guardedApplicationCatchesHandlerErrors finds it as qApp. qExec then runs every slot under
    // it.
    GuardedApplication app(argc, argv);
    TestPlatformWidgets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlatformWidgets.moc"
