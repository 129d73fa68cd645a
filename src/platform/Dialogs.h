#pragma once

#include <QList>
#include <QString>

class QWidget;

// Every message box, question, input box and file dialog of the program goes through here.
// The program installs QtDialogs; tests install ScriptedDialogs.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { None, Ok, Yes, No, Cancel };

    virtual ~Dialogs() = default;

    virtual void message(QWidget* parent, const QString& text,
                         const QString& caption = QStringLiteral("TILVAR"),
                         Icon icon = Icon::Information) = 0;
    // A question with the given buttons; returns the one pressed (Cancel/No when closed).
    virtual Button ask(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                       const QList<Button>& buttons, Button defaultButton) = 0;
    // Input box; false when cancelled. *value holds the default on entry.
    virtual bool input(QWidget* parent, const QString& caption, const QString& prompt,
                       QString* value) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
    // The platform's default error dialog (uncaught errors of a handler).
    virtual void error(QWidget* parent, const QString& text) = 0;

    // Yes/No question, No the default; true for Yes.
    bool yesNo(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("TILVAR"),
               Icon icon = Icon::Question)
    {
        return ask(parent, text, caption, icon, {Button::Yes, Button::No}, Button::No) == Button::Yes;
    }

    static Dialogs& instance();
    static void install(Dialogs* dialogs); // not owned; nullptr restores the Qt dialogs
    static Dialogs* installed();           // what install() set; nullptr for the Qt dialogs
};

inline Dialogs& dialogs() { return Dialogs::instance(); }

// The caption of the program's message boxes.
inline QString tilvar() { return QStringLiteral("TILVAR"); }

// The application title ("Tilvar"): the caption of the platform's error dialog.
QString applicationTitle();
