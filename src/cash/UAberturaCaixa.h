#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Operator code for the next opening: written by the operator picker in its mode
// "AberturaCaixa" (the picked salesperson's Codigo); 0 until an operator is picked in this run.
namespace UAberturaCaixa {
inline int CodFunc = 0;
} // namespace UAberturaCaixa

// Opening the register: names the register and the operator and records the starting amount.
class TFrmAberturaCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAberturaCaixa(QWidget* parent = nullptr);

    QLineEdit* EdtOperador = nullptr;
    QPushButton* BtnPesqOperador = nullptr;
    QLineEdit* edtCaixa = nullptr;
    QLineEdit* EdtValorInicial = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // "Pesquisar": the operator picker in mode "AberturaCaixa".
    void PesquisarOperador();
    // "Confirmar": opens the register named in edtCaixa with the starting amount. Closes the
    // window (accepted) when the server opened it; otherwise says why and stays open.
    void Confirmar();

    // True once the operator picker was confirmed in this opening: its operator is sent;
    // otherwise the logged-in user's code is.
    bool operadorEscolhido() const { return m_operadorEscolhido; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_operadorEscolhido = false;
    bool m_preenchido = false;
};

// The opening window while it is open (set and cleared by its opener).
inline TFrmAberturaCaixa* FrmAberturaCaixa = nullptr;
