#pragma once

#include "platform/ErrorHandler.h"

#include <QWidget>

// Opens a function window modally with `owner` as its owner; the program-wide variable holds it
// while it is open and is cleared, and the window freed, also when creating or showing it failed.
template <typename W>
void abrirJanela(QWidget* owner, W*& variavel)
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
        variavel = new W(owner);
        variavel->exec();
    });
}
