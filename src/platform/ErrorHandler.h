#pragma once

#include <functional>

class QWidget;

// Runs a handler; any exception that escapes it is shown as the platform's error dialog
// (Dialogs::error) with its message. Returns false when something was caught.
bool runGuarded(QWidget* parent, const std::function<void()>& handler);
