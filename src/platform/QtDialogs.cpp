/*
 * Shows modal Qt dialogs for the Dialogs interface, each parented through owner(). For message,
 * ask and input boxes, Dialogs icons and buttons are mapped to Qt's enums and every button label
 * is set from portugueseText, so the wording does not depend on Qt's loaded translation. ask maps
 * the clicked button back to the Dialogs::Button it was created for.
 */
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A box asked for without a parent sits over what the user is looking at: the active modal
// window, else the active window.
QWidget* owner(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Error: return QMessageBox::Critical;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    // None, and any value outside the switch, gives no icon.
    case Dialogs::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Dialogs::Button b)
{
    switch (b) {
    case Dialogs::Button::Ok: return QMessageBox::Ok;
    case Dialogs::Button::Yes: return QMessageBox::Yes;
    case Dialogs::Button::No: return QMessageBox::No;
    case Dialogs::Button::Cancel: return QMessageBox::Cancel;
    // None maps to NoButton; ask skips it before adding buttons.
    case Dialogs::Button::None: break;
    }
    return QMessageBox::NoButton;
}

// Standard buttons read in Portuguese whether or not Qt's translation is loaded.
QString portugueseText(Dialogs::Button b)
{
    switch (b) {
    case Dialogs::Button::Ok: return QStringLiteral("OK");
    case Dialogs::Button::Yes: return QStringLiteral("Sim");
    case Dialogs::Button::No: return QStringLiteral("Não");
    case Dialogs::Button::Cancel: return QStringLiteral("Cancelar");
    case Dialogs::Button::None: break;
    }
    return {};
}

void showMessage(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner(parent));
    box.button(QMessageBox::Ok)->setText(portugueseText(Dialogs::Button::Ok));
    box.exec();
}

} // namespace

void QtDialogs::message(QWidget* parent, const QString& text, const QString& caption, Icon icon)
{
    showMessage(parent, text, caption, toQt(icon));
}

Dialogs::Button QtDialogs::ask(QWidget* parent, const QString& text, const QString& caption,
                               Icon icon, const QList<Button>& buttons, Button defaultButton)
{
    // NoButton, so only the listed buttons are added below.
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, owner(parent));
    for (Button b : buttons) {
        if (b == Button::None)
            continue;
        QPushButton* pb = box.addButton(toQt(b));
        pb->setText(portugueseText(b));
        // When defaultButton is not in the list, no default is set here.
        if (b == defaultButton)
            box.setDefaultButton(pb);
    }
    // Closing the box answers Cancel when offered, else No.
    const Button closeAnswer = buttons.contains(Button::Cancel) ? Button::Cancel
                               : buttons.contains(Button::No)   ? Button::No
                                                                : Button::None;
    // With neither Cancel nor No offered, no escape button is set here and Escape is left to Qt's
    // own rules.
    if (closeAnswer != Button::None)
        box.setEscapeButton(box.button(toQt(closeAnswer)));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Matches the clicked button against box.button() for each offered one; Escape counts as
    // clicking the escape button, so [Yes, No] closed with Escape returns No, and when nothing
    // matches the close answer is returned.
    for (Button b : buttons)
        if (b != Button::None && clicked && clicked == box.button(toQt(b)))
            return b;
    return closeAnswer;
}

bool QtDialogs::input(QWidget* parent, const QString& caption, const QString& prompt,
                      QString* value)
{
    // A null value is allowed: the field starts empty and the text is not returned; on Cancel
    // *value is left unchanged.
    QInputDialog dlg(owner(parent));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value ? *value : QString());
    dlg.setOkButtonText(portugueseText(Button::Ok));
    dlg.setCancelButtonText(portugueseText(Button::Cancel));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (value)
        *value = dlg.textValue();
    return true;
}

QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    // An empty start directory leaves the location to Qt; the result is empty when the user
    // cancels.
    return QFileDialog::getOpenFileName(owner(parent), caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                const QString& filter)
{
    return QFileDialog::getSaveFileName(owner(parent), caption, suggested, filter);
}

QString QtDialogs::errorDisplayText(const QString& message)
{
    // A period is added when the last character's code is above '.', so "Falha" becomes "Falha."
    // while text ending in '.', '!' or ')' is kept; empty text stays empty.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void QtDialogs::error(QWidget* parent, const QString& text)
{
    // Same box as message() but with the critical icon and applicationTitle() as caption.
    showMessage(parent, errorDisplayText(text), applicationTitle(), QMessageBox::Critical);
}
