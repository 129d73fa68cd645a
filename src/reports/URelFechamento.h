#pragma once

#include "platform/ReportTemplate.h"

#include <QDialog>

class DateEdit;
class QComboBox;
class QPushButton;

// Closing report: the movements of one register in a period, with what came in and went out.
class TFrmRelFechamento : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelFechamento(QWidget* parent = nullptr);

    DateEdit* Dtaini = nullptr;
    DateEdit* Dtafim = nullptr;
    QComboBox* EdtCaixa = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Checks the register and the period, loads the movements and shows the preview.
    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
};

inline TFrmRelFechamento* FrmRelFechamento = nullptr;

// The closing report's template over DM->CdsMovimentoCaixa.
ReportTemplate modeloRelFechamento();
