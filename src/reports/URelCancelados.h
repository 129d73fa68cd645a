#pragma once

#include "platform/ReportTemplate.h"

#include <QDialog>

class DateEdit;
class QPushButton;

// Cancelled-sales report: every sale cancelled in a period, with the reason given.
class TFrmRelCancelados : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelCancelados(QWidget* parent = nullptr);

    DateEdit* Dtaini = nullptr;
    DateEdit* Dtafim = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Checks the period, loads the rows and shows the preview; nothing when the load fails.
    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
};

inline TFrmRelCancelados* FrmRelCancelados = nullptr;

// The cancelled-sales template over DM->CdsRelCancelados; the period as printed.
ReportTemplate frxRelCancelados(const QString& dtaini, const QString& dtafim);
