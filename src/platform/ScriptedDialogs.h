#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>
#include <optional>

// Dialogs for tests: records every call and answers from scripts, never blocking.
// Constructing one installs it (Dialogs::install); destroying it puts back what was installed
// before.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Ask, Input, OpenFile, SaveFile, Error };

    struct Call {
        Kind kind = Kind::Message;
        QString text;      // message or question text; the prompt of an input box; file filter
        QString caption;   // window caption (applicationTitle() for errors)
        Icon icon = Icon::None;
        QList<Button> buttons;          // Ask: offered buttons
        Button defaultButton = Button::None;
        Button answer = Button::None;   // Ask: the answer given
        QString defaultValue;           // Input: value on entry; SaveFile: suggested name
        std::optional<QString> result;  // Input/files: the answer given (nullopt = cancelled)
        QWidget* parent = nullptr;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Scripts (first in, first out).
    void queueAsk(Button answer);               // empty queue: the question's default button
    void queueInput(std::optional<QString> answer); // nullopt = Cancel; empty queue: Cancel
    void queueOpenFile(const QString& path);    // "" = cancelled; empty queue: ""
    void queueSaveFile(const QString& path);    // "" = cancelled; empty queue: ""
    int pendingAnswers() const; // scripted answers not yet used

    // Called after each call is recorded (for example to act on a window while a message shows).
    std::function<void(const Call&)> onCall;

    // Records.
    const QList<Call>& calls() const { return m_calls; }
    QList<Call> calls(Kind kind) const;
    QList<Call> messages() const; // Message and Error calls
    std::optional<Call> lastMessage() const; // last Message or Error call
    QString lastText() const;     // text of lastMessage(), "" when none
    bool hasMessage(const QString& text) const; // a Message or Error call with exactly this text
    int count(Kind kind) const;
    bool isEmpty() const { return m_calls.isEmpty(); }
    // True when nothing was shown; otherwise false with the calls described in *why.
    bool expectNone(QString* why = nullptr) const;
    QString describe() const; // one line per call, for failure messages
    void clear();             // forgets calls and scripts

    // Dialogs
    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    Button ask(QWidget* parent, const QString& text, const QString& caption, Icon icon,
               const QList<Button>& buttons, Button defaultButton) override;
    bool input(QWidget* parent, const QString& caption, const QString& prompt,
               QString* value) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
    void error(QWidget* parent, const QString& text) override;

    static QString kindName(Kind kind);
    static QString buttonName(Button button);

private:
    void record(const Call& call);

    Dialogs* m_previous = nullptr;
    QList<Call> m_calls;
    QQueue<Button> m_asks;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_openFiles, m_saveFiles;
};
