#pragma once

#include "kit/JanelaConsulta.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;

// Mode of the operator picker, set by its opener just before showing it: "AberturaCaixa",
// "Sangria" or "ContasPagar". Keeps the value last set for the rest of the run.
namespace UConsultaVendedor {
inline QString Tela;
} // namespace UConsultaVendedor

// Operator picker: lists the company's salespeople (DM->CdsVendedor), finds one by the beginning
// of its name and, on "Confirmar", writes it into the window named by UConsultaVendedor::Tela.
class TFrmConsultaVendedor : public JanelaConsulta {
    Q_OBJECT
public:
    explicit TFrmConsultaVendedor(QWidget* parent = nullptr);

    QLineEdit* EdtNome = nullptr;
    QTableView* GridVendedor = nullptr;

    // Writes the current operator into the opener chosen by Tela and closes (accepted); with an
    // unknown Tela nothing happens and the window stays open.
    void Confirmar() override;
};

// The picker while it is open (set and cleared by its opener).
inline TFrmConsultaVendedor* FrmConsultaVendedor = nullptr;
