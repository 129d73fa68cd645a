#pragma once

#include "platform/ReportTemplate.h"
#include "reports/RelatorioComum.h"

// ABC-curve report: the products ranked by quantity sold in a period, with their class and a
// pie chart. The server ranks and classifies; the window only asks for the period.
class TFrmRelAbc : public TFrmFiltroRelatorio {
    Q_OBJECT
public:
    explicit TFrmRelAbc(QWidget* parent = nullptr);

    // Checks the period, loads the ranking and shows the preview; the window stays open.
    void Confirmar() override;
};

inline TFrmRelAbc* FrmRelAbc = nullptr;

// The ABC template over DM->CdsRelCurvaABC; the period as printed.
ReportTemplate FrxCurvaABC(const QString& dtaini, const QString& dtafim);
