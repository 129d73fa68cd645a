#pragma once

#include "kit/JanelaConsulta.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

// Login picker of the salespeople window: lists every user of the company (DM->CdsUsuario),
// finds one by the beginning of its name and writes its key into the salespeople window's
// EdtLogin.
class TFrmConsultaLogin : public JanelaConsulta {
    Q_OBJECT
public:
    explicit TFrmConsultaLogin(QWidget* parent = nullptr);
    ~TFrmConsultaLogin() override;

    QLineEdit* EdtNome = nullptr;
    QTableView* GridUsuario = nullptr;

    void Confirmar() override;
};

inline TFrmConsultaLogin* FrmConsultaLogin = nullptr;
