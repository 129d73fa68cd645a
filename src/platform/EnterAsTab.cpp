#include "platform/EnterAsTab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char* const kExcluded = "tilvarEnterAsTabExcluded";

// QWidget::focusNextPrevChild is protected; a member pointer taken through a derived class reaches
// it legally and still dispatches virtually.
struct FocusAccess : QWidget {
    using QWidget::focusNextPrevChild;
};

bool moveFocus(QWidget* window)
{
    bool (QWidget::*next)(bool) = &FocusAccess::focusNextPrevChild;
    return (window->*next)(true);
}

// The radio buttons that choose together with this one: its button group, else its auto-exclusive
// siblings, in their order.
QList<QAbstractButton*> radioPeers(QRadioButton* radio)
{
    if (QButtonGroup* g = radio->group())
        return g->buttons();
    QList<QAbstractButton*> peers;
    if (radio->autoExclusive() && radio->parentWidget())
        for (QRadioButton* r :
             radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (r->autoExclusive())
                peers.append(r);
    return peers;
}

// Arrow keys choose within a radio group whatever its layout: Down/Right the next button, Up/Left
// the previous one, wrapping (Qt moves by geometry only, so Down in a row of buttons did nothing).
bool chooseByArrow(QRadioButton* radio, int key)
{
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    const QList<QAbstractButton*> peers = radioPeers(radio);
    const int at = int(peers.indexOf(radio));
    if (at < 0 || peers.size() < 2)
        return false;
    for (int step = 1; step < peers.size(); ++step) {
        const int i = int((at + (forward ? step : peers.size() - step)) % peers.size());
        QAbstractButton* b = peers.at(i);
        if (b->isEnabled() && b->isVisibleTo(radio->window())) {
            b->setFocus(Qt::ShortcutFocusReason);
            b->click();
            return true;
        }
    }
    return false;
}

} // namespace

EnterAsTab::EnterAsTab(QObject* parent) : QObject(parent) {}

EnterAsTab* EnterAsTab::filter()
{
    static QPointer<EnterAsTab> instance;
    if (!instance && qApp) {
        instance = new EnterAsTab(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

void EnterAsTab::install(QWidget* window)
{
    EnterAsTab* f = filter();
    if (!f || !window)
        return;
    window = window->window();
    if (f->m_windows.contains(window))
        return;
    f->m_windows.insert(window);
    connect(window, &QObject::destroyed, f, [f, window] { f->m_windows.remove(window); });
}

void EnterAsTab::uninstall(QWidget* window)
{
    if (EnterAsTab* f = filter(); f && window)
        f->m_windows.remove(window->window());
}

bool EnterAsTab::isInstalled(const QWidget* window)
{
    EnterAsTab* f = filter();
    return f && window && f->m_windows.contains(window->window());
}

void EnterAsTab::setExcluded(QWidget* widget, bool excluded)
{
    if (widget)
        widget->setProperty(kExcluded, excluded);
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_windows.isEmpty() || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (auto* radio = qobject_cast<QRadioButton*>(watched);
        radio && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right)
        && m_windows.contains(radio->window()))
        return chooseByArrow(radio, key->key());
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Only the first delivery, to the focused control; not the propagation to its parents.
    // (The window's own focus widget: an inactive window, as under a bare X server, still gets
    // keys there while QApplication::focusWidget() is empty.)
    if (w != QApplication::focusWidget() && w != w->window()->focusWidget())
        return false;
    QWidget* window = w->window();
    if (!m_windows.contains(window))
        return false;
    // Excluded widgets, and cell editors inside grids, keep their own Enter.
    for (QWidget* p = w; p && p != window; p = p->parentWidget())
        if (p->property(kExcluded).toBool() || (p != w && qobject_cast<QAbstractItemView*>(p)))
            return false;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
        static_cast<QAbstractButton*>(w)->click();
        return true;
    }
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
        || qobject_cast<QAbstractItemView*>(w))
        return false;
    // A window Qt does not yet hold active (its activation still on its way from the window
    // manager, after a modal closed) would move the focus without any focus-out, so a field that
    // checks on leaving would be skipped. The key came to this window: it has the keyboard.
    if (window->isVisible() && !window->isActiveWindow()) {
        window->activateWindow();
        if (!window->isActiveWindow())
            QApplication::setActiveWindow(window);
    }
    moveFocus(window);
    return true;
}
