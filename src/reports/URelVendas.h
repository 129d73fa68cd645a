#pragma once

#include "platform/ReportTemplate.h"

#include <QDialog>

class DateEdit;
class QComboBox;
class QPushButton;

// Sales report: the finalised sales of one register in a period, each sale with its items,
// total and payment.
class TFrmRelVendas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelVendas(QWidget* parent = nullptr);

    DateEdit* Dtaini = nullptr;
    DateEdit* Dtafim = nullptr;
    QComboBox* EdtCaixa = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Checks the period and the register, loads the rows and shows the preview.
    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
};

inline TFrmRelVendas* FrmRelVendas = nullptr;

// The sales report's template over DM->CdsRelVendas; the period as printed.
ReportTemplate modeloRelVendas(const QString& dtaini, const QString& dtafim);
