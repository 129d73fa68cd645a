#pragma once

#include "platform/CursorEspera.h"
#include "platform/ErrorHandler.h"

#include <QWidget>

#include <optional>

// Opens a function window modally with `owner` as its owner; the program-wide variable holds it
// while it is open and is cleared, and the window freed, also when creating or showing it failed.
// With `aguardar` the hourglass shows while the window is created (its creation loads data);
// with `mostrar` the window is shown only when that says so once it exists.
template <typename W>
void abrirJanela(QWidget* owner, W*& variavel, bool aguardar = false, bool (*mostrar)() = nullptr)
{
    runGuarded(owner, [&] {
        struct Release {
            W*& v;
            ~Release()
            {
                delete v;
                v = nullptr;
            }
        } release{variavel};
        {
            std::optional<CursorEspera> espera;
            if (aguardar)
                espera.emplace();
            variavel = new W(owner);
        }
        if (!mostrar || mostrar())
            variavel->exec();
    });
}
