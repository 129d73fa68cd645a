#pragma once

#include "reports/RelatorioComum.h"

class QComboBox;

// "NFC-e emitidas": the notes issued in a period, of one register or all (none chosen), of one
// status or all, grouped by status with each group's count and total, and the voided ranges.
class TFrmRelNFCeEmitidas : public TFrmFiltroRelatorio {
    Q_OBJECT
public:
    explicit TFrmRelNFCeEmitidas(QWidget* parent = nullptr);

    QComboBox* CmbSituacao = nullptr; // "Todas" first, then each status (its code as data)

    void Confirmar() override;
};

inline TFrmRelNFCeEmitidas* FrmRelNFCeEmitidas = nullptr;
