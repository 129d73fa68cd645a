#pragma once

#include "catalogue/CatalogoPdv.h"

#include <QTest>

// Reads the workstation's kept product list now and waits for it, as a login does in the
// background before the cashier first opens the picker. False when it could not be read.
inline bool lerCatalogo()
{
    CatalogoPdv& c = CatalogoPdv::instancia();
    c.atualizar();
    return QTest::qWaitFor([&c] { return !c.ocupado(); }, 20000) && c.lista() != nullptr;
}
