#pragma once

#include "platform/ReportTemplate.h"
#include "reports/RelatorioComum.h"

// Closing report: the movements of one register in a period, with what came in and went out.
class TFrmRelFechamento : public TFrmFiltroRelatorio {
    Q_OBJECT
public:
    explicit TFrmRelFechamento(QWidget* parent = nullptr);

    // Checks the register and the period, loads the movements and shows the preview.
    void Confirmar() override;
};

inline TFrmRelFechamento* FrmRelFechamento = nullptr;

// The closing report's template over DM->CdsMovimentoCaixa.
ReportTemplate modeloRelFechamento();
