#pragma once

#include "kit/JanelaConsulta.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;

// Mode of the register picker, set by its opener just before showing it: "FechaCaixa" (closing
// window: lists registers for closing) or "usuario" (users window).
namespace UConsultaCaixa {
inline QString Tela;
} // namespace UConsultaCaixa

// Register picker: lists the registers (DM->CdsCaixa), finds one by the beginning of its name
// and hands the current one back to the window named by UConsultaCaixa::Tela.
class TFrmConsultaCaixa : public JanelaConsulta {
    Q_OBJECT
public:
    explicit TFrmConsultaCaixa(QWidget* parent = nullptr);

    QLineEdit* EdtNome = nullptr;
    QTableView* GridCaixa = nullptr;
    QPushButton* BtnPesquisar = nullptr; // hidden, no action

    // Hands the current register back (by Tela) and closes (accepted).
    void Confirmar() override;
};

// The picker while it is open (set and cleared by its opener).
inline TFrmConsultaCaixa* FrmConsultaCaixa = nullptr;
