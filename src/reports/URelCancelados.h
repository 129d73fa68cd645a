#pragma once

#include "platform/ReportTemplate.h"
#include "reports/RelatorioComum.h"

// Cancelled-sales report: every sale cancelled in a period, with the reason given.
class TFrmRelCancelados : public TFrmFiltroRelatorio {
    Q_OBJECT
public:
    explicit TFrmRelCancelados(QWidget* parent = nullptr);

    // Checks the period, loads the rows and shows the preview; nothing when the load fails.
    void Confirmar() override;
};

inline TFrmRelCancelados* FrmRelCancelados = nullptr;

// The cancelled-sales template over DM->CdsRelCancelados; the period as printed.
ReportTemplate frxRelCancelados(const QString& dtaini, const QString& dtafim);
