#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

// "Tentativas de Acesso": the manager's list of the company's failed logins, the lock-outs they
// caused and the attempts refused during a wait, with the name typed and the workstation.
class TFrmTentativasAcesso : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTentativasAcesso(QWidget* parent = nullptr);

    QSpinBox* EdtDias = nullptr;
    QPushButton* BtnConsultar = nullptr;
    QTableView* GridTentativas = nullptr;
    QLabel* LblTotal = nullptr;
    QPushButton* BtnDesbloquear = nullptr;
    QPushButton* BtnFechar = nullptr;

    // Loads the list of the days chosen; a refusal or failure is said with its reason.
    void Consultar();
    // Lifts the wait of the selected row's name, after the manager confirms.
    void Desbloquear();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
};

// The window while it is open (set and cleared by its opener).
inline TFrmTentativasAcesso* FrmTentativasAcesso = nullptr;
