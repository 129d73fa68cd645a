#pragma once

#include <QApplication>

// The hourglass over the whole program while a blocking piece of work runs (a window being
// created, a web lookup); the previous cursor comes back when the guard ends, also on an error.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};
