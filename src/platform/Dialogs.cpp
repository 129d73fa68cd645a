#include "platform/Dialogs.h"

#include "platform/QtDialogs.h"

namespace {
Dialogs* g_installed = nullptr;
} // namespace

Dialogs& Dialogs::instance()
{
    if (g_installed)
        return *g_installed;
    static QtDialogs qtDialogs;
    return qtDialogs;
}

void Dialogs::install(Dialogs* dialogs) { g_installed = dialogs; }

Dialogs* Dialogs::installed() { return g_installed; }

QString applicationTitle() { return QStringLiteral("Tilvar"); }
