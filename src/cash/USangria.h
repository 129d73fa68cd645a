#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The cash withdrawal ("Sangria") of the logged-in user's register: who took the money, why and
// how much, with an optional printed voucher.
class TFrmSangria : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSangria(QWidget* parent = nullptr);

    QLabel* lblCaixa = nullptr;          // the register number
    QWidget* PnDados = nullptr;          // entry panel, disabled until "Novo"
    QLineEdit* EdtOperador = nullptr;    // "Cod.Operador"; the operator picker writes CodLogin here
    QPushButton* BtnLogin = nullptr;     // "Pesquisar"
    QGroupBox* RdOpcao = nullptr;        // "Gera no Cupom" / "Na Tela"
    QRadioButton* RdGeraNoCupom = nullptr;
    QRadioButton* RdNaTela = nullptr;
    QLineEdit* EdtMotivo = nullptr;
    QLineEdit* EdtValor = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QPushButton* btnAlterar = nullptr;   // hidden, no action
    QPushButton* btnDeletar = nullptr;   // hidden, no action

    void Novo();
    void Pesquisar();
    void Salvar();

    // The voucher as tagged 48-column lines (the operator named is the logged-in user).
    QStringList ComprovanteLinhas() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

inline TFrmSangria* FrmSangria = nullptr;
