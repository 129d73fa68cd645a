/*
 * Replaces the application's Dialogs in tests. Each call is stored in order as a Call and answered
 * from a first-in, first-out queue for its kind, without showing a window. The constructor
 * installs the object and remembers what was installed before; the destructor restores it. Tests
 * queue answers before the code under test runs, then inspect calls(), messages() or describe()
 * afterwards. onCall lets a test act while a call is in progress.
 */
#include "platform/ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs() : m_previous(Dialogs::installed()) { Dialogs::install(this); }

ScriptedDialogs::~ScriptedDialogs()
{
    // Restores only while this object is still the installed one, so anything installed later is
    // left in place. Nested instances destroyed in reverse order unwind one by one.
    if (Dialogs::installed() == this)
        Dialogs::install(m_previous);
}

void ScriptedDialogs::queueAsk(Button answer) { m_asks.enqueue(answer); }
void ScriptedDialogs::queueInput(std::optional<QString> answer) { m_inputs.enqueue(std::move(answer)); }
void ScriptedDialogs::queueOpenFile(const QString& path) { m_openFiles.enqueue(path); }
void ScriptedDialogs::queueSaveFile(const QString& path) { m_saveFiles.enqueue(path); }

int ScriptedDialogs::pendingAnswers() const
{
    // Recorded calls don't count, only answers still queued: for example, one ask and two save
    // names left gives 3.
    return static_cast<int>(m_asks.size() + m_inputs.size() + m_openFiles.size() + m_saveFiles.size());
}

QList<ScriptedDialogs::Call> ScriptedDialogs::calls(Kind kind) const
{
    QList<Call> out;
    for (const Call& c : m_calls)
        if (c.kind == kind)
            out.append(c);
    return out;
}

QList<ScriptedDialogs::Call> ScriptedDialogs::messages() const
{
    QList<Call> out;
    for (const Call& c : m_calls)
        if (c.kind == Kind::Message || c.kind == Kind::Error)
            out.append(c);
    return out;
}

std::optional<ScriptedDialogs::Call> ScriptedDialogs::lastMessage() const
{
    // Walks backwards so the newest Message or Error is found first, skipping Ask, Input and file
    // calls.
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it)
        if (it->kind == Kind::Message || it->kind == Kind::Error)
            return *it;
    return std::nullopt;
}

QString ScriptedDialogs::lastText() const
{
    const auto m = lastMessage();
    return m ? m->text : QString();
}

bool ScriptedDialogs::hasMessage(const QString& text) const
{
    for (const Call& c : m_calls)
        if ((c.kind == Kind::Message || c.kind == Kind::Error) && c.text == text)
            return true;
    return false;
}

int ScriptedDialogs::count(Kind kind) const
{
    int n = 0;
    for (const Call& c : m_calls)
        n += c.kind == kind;
    return n;
}

bool ScriptedDialogs::expectNone(QString* why) const
{
    if (m_calls.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("unexpected dialogs:\n") + describe();
    return false;
}

QString ScriptedDialogs::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Message: return QStringLiteral("message");
    case Kind::Ask: return QStringLiteral("ask");
    case Kind::Input: return QStringLiteral("input");
    case Kind::OpenFile: return QStringLiteral("openFile");
    case Kind::SaveFile: return QStringLiteral("saveFile");
    case Kind::Error: return QStringLiteral("error");
    }
    return {};
}

QString ScriptedDialogs::buttonName(Button button)
{
    switch (button) {
    case Button::None: return QStringLiteral("None");
    case Button::Ok: return QStringLiteral("Ok");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    case Button::Cancel: return QStringLiteral("Cancel");
    }
    return {};
}

QString ScriptedDialogs::describe() const
{
    // The icon's integer value indexes these five names, so their order has to follow
    // Dialogs::Icon.
    static const char* const icons[] = {"none", "information", "warning", "error", "question"};
    QStringList lines;
    for (const Call& c : m_calls) {
        QString line = QStringLiteral("%1 [%2] \"%3\" icon=%4")
                           .arg(kindName(c.kind), c.caption, c.text,
                                QLatin1String(icons[static_cast<int>(c.icon)]));
        // Ask lines end with the chosen button. Input and file lines end with the quoted result,
        // or "cancel" when no result is held; only Input can hold none, because the file calls
        // always store a string.
        if (c.kind == Kind::Ask)
            line += QStringLiteral(" -> ") + buttonName(c.answer);
        else if (c.kind != Kind::Message && c.kind != Kind::Error)
            line += QStringLiteral(" -> ") + (c.result ? QLatin1Char('"') + *c.result + QLatin1Char('"')
                                                       : QStringLiteral("cancel"));
        lines << line;
    }
    return lines.join(u'\n');
}

void ScriptedDialogs::clear()
{
    // Drops queued scripts as well as records, so answers left over from one step are not used by
    // the next.
    m_calls.clear();
    m_asks.clear();
    m_inputs.clear();
    m_openFiles.clear();
    m_saveFiles.clear();
}

void ScriptedDialogs::record(const Call& call)
{
    m_calls.append(call);
    // onCall runs after the call is stored, so calls() already ends with this call when onCall
    // runs.
    if (onCall)
        onCall(call);
}

void ScriptedDialogs::message(QWidget* parent, const QString& text, const QString& caption, Icon icon)
{
    Call c;
    c.kind = Kind::Message;
    c.text = text;
    c.caption = caption;
    c.icon = icon;
    c.parent = parent;
    record(c);
}

Dialogs::Button ScriptedDialogs::ask(QWidget* parent, const QString& text, const QString& caption,
                                     Icon icon, const QList<Button>& buttons, Button defaultButton)
{
    Call c;
    c.kind = Kind::Ask;
    c.text = text;
    c.caption = caption;
    c.icon = icon;
    c.buttons = buttons;
    c.defaultButton = defaultButton;
    // With no scripted answer left, the question returns its own default button.
    c.answer = m_asks.isEmpty() ? defaultButton : m_asks.dequeue();
    c.parent = parent;
    record(c);
    return c.answer;
}

bool ScriptedDialogs::input(QWidget* parent, const QString& caption, const QString& prompt,
                            QString* value)
{
    Call c;
    c.kind = Kind::Input;
    c.text = prompt;
    c.caption = caption;
    // defaultValue keeps the value on entry, before any scripted answer overwrites it.
    c.defaultValue = value ? *value : QString();
    // An empty queue means Cancel (nullopt). A scripted answer is written into *value before
    // onCall runs, while Cancel leaves *value as it was.
    c.result = m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
    c.parent = parent;
    if (c.result && value)
        *value = *c.result;
    record(c);
    return c.result.has_value();
}

QString ScriptedDialogs::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    Call c;
    c.kind = Kind::OpenFile;
    c.text = filter;
    c.caption = caption;
    // An empty queue gives "", which callers read as Cancel. result always holds a string here, so
    // the dereference below always has a value.
    c.result = m_openFiles.isEmpty() ? QString() : m_openFiles.dequeue();
    c.parent = parent;
    record(c);
    return *c.result;
}

QString ScriptedDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                      const QString& filter)
{
    Call c;
    c.kind = Kind::SaveFile;
    c.text = filter;
    c.caption = caption;
    c.defaultValue = suggested;
    c.result = m_saveFiles.isEmpty() ? QString() : m_saveFiles.dequeue();
    c.parent = parent;
    record(c);
    return *c.result;
}

void ScriptedDialogs::error(QWidget* parent, const QString& text)
{
    Call c;
    c.kind = Kind::Error;
    c.text = text;
    // error() takes no caption, so applicationTitle() supplies it, and the icon is always Error.
    c.caption = applicationTitle();
    c.icon = Icon::Error;
    c.parent = parent;
    record(c);
}
