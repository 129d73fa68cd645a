#include "platform/GuardedApplication.h"

#include "platform/ErrorHandler.h"

#include <QWidget>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        auto* w = qobject_cast<QWidget*>(receiver);
        showCurrentException(w ? w->window() : QApplication::activeWindow());
        return true;
    }
}
