#pragma once

#include <exception>
#include <functional>

class QString;
class QWidget;

// Runs a handler; any exception that escapes it is shown as the platform's error dialog
// (Dialogs::error) with its message. Returns false when something was caught.
bool runGuarded(QWidget* parent, const std::function<void()>& handler);

// The message of a caught exception: what() read as UTF-8, "Erro desconhecido" for anything that
// is not a std::exception.
QString exceptionMessage(std::exception_ptr error);

// Shows the current exception (call inside a catch block) through Dialogs::error.
void showCurrentException(QWidget* parent);
