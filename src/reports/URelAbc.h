#pragma once

#include "platform/ReportTemplate.h"

#include <QDialog>

class DateEdit;
class QPushButton;

// ABC-curve report: the products ranked by quantity sold in a period, with their class and a
// pie chart. The server ranks and classifies; the window only asks for the period.
class TFrmRelAbc : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelAbc(QWidget* parent = nullptr);

    DateEdit* Dtaini = nullptr;
    DateEdit* Dtafim = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Checks the period, loads the ranking and shows the preview; the window stays open.
    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
};

inline TFrmRelAbc* FrmRelAbc = nullptr;

// The ABC template over DM->CdsRelCurvaABC; the period as printed.
ReportTemplate FrxCurvaABC(const QString& dtaini, const QString& dtafim);
