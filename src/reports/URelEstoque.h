#pragma once

#include "platform/ReportTemplate.h"

class QWidget;

// The current-stock report template over DM->CdsContagemEstoque.
ReportTemplate frxEstoque();

// Loads the stock list and shows the report's preview over `owner`; nothing when the load fails.
void RelEstoque(QWidget* owner);
