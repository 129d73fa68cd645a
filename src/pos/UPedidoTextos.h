#pragma once

#include <QString>

// The sale screen's state captions, shared by its units.
inline const QString kCaixaLivre = QStringLiteral("Caixa Livre");
inline const QString kVendaEmAndamento = QStringLiteral("Venda em Andamento");
