#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

// Supervisor authorisation: a manager types login, password and the reason. Accepted, it writes
// Venda::Cancelado = false and Venda::MotivoCancelamento; every other way out of the window
// leaves Venda::Cancelado = true. While the check runs DM->CdsUsuario holds the user looked up;
// the sale screen's permission step puts the operator's record back.
class TFrmLoginCancelamentos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLoginCancelamentos(QWidget* parent = nullptr);

    QLineEdit* EdtUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QToolButton* BtnMostrarSenha = nullptr;
    QLineEdit* EdtMotivo = nullptr;
    QPushButton* BtnAcesso = nullptr;    // "Confirmar"
    QPushButton* BtnFinalizar = nullptr; // "Cancelar"

    // "Confirmar": checks the manager; closes when accepted.
    void Confirmar();
    // "Cancelar": Cancelado := true; closes.
    void Cancelar();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
};

inline TFrmLoginCancelamentos* FrmLoginCancelamentos = nullptr;
