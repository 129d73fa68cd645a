#pragma once

#include <QEvent>
#include <QFocusEvent>

// True for a focus-out that moves to another control of the same window (Tab, Enter, a click).
// Losing the focus to another window (a message box, a picker) or to a pop-up is not leaving.
inline bool saiuDoCampo(const QEvent* e) {
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<const QFocusEvent*>(e)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}
