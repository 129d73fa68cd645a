#pragma once

#include "platform/ReportTemplate.h"
#include "reports/RelatorioComum.h"

// Sales report: the finalised sales of one register in a period, each sale with its items,
// total and payment.
class TFrmRelVendas : public TFrmFiltroRelatorio {
    Q_OBJECT
public:
    explicit TFrmRelVendas(QWidget* parent = nullptr);

    // Checks the period and the register, loads the rows and shows the preview.
    void Confirmar() override;
};

inline TFrmRelVendas* FrmRelVendas = nullptr;

// The sales report's template over DM->CdsRelVendas; the period as printed.
ReportTemplate modeloRelVendas(const QString& dtaini, const QString& dtafim);
