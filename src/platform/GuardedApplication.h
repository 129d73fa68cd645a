#pragma once

#include <QApplication>

// The application's general error handling: an exception that escapes an event handler is
// caught here and shown by the platform's error dialog (Dialogs::error) instead of ending the
// program; the event loop goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
