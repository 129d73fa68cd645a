#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

// "Exportar XML" (manager): the month's authorised notes, cancellation events and voidings as one
// .zip named by CNPJ and month, with the month's summary (count and total by status) beside it
// as PDF and CSV. The file is asked through Dialogs.
class TFrmExportarXml : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExportarXml(QWidget* parent = nullptr);

    QComboBox* CmbMes = nullptr;
    QSpinBox* EdtAno = nullptr;
    QPushButton* BtnExportar = nullptr;

    // Asks where, writes and says what was written; true when written.
    bool Exportar();
};

inline TFrmExportarXml* FrmExportarXml = nullptr;
