#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

// Login picker of the salespeople window: lists every user of the company (DM->CdsUsuario),
// finds one by the beginning of its name and writes its key into the salespeople window's
// EdtLogin.
class TFrmConsultaLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaLogin(QWidget* parent = nullptr);
    ~TFrmConsultaLogin() override;

    QLineEdit* EdtNome = nullptr;
    QTableView* GridUsuario = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
};

inline TFrmConsultaLogin* FrmConsultaLogin = nullptr;
