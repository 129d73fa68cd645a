#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TPainelPix;

// The payment window: how the customer pays the amount due written into EdtTotalPedido.
// Writes the split, the change, a cancellation and the receipt wish into the till's sale state
// (namespace Venda) and closes; it sends nothing to the server.
class TFrmTipoPagamento : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTipoPagamento(QWidget* parent = nullptr);

    QPushButton* BtnDinheiro = nullptr;  // "F1 - Informar"
    QPushButton* BtnDebito = nullptr;    // "F5 - Débito"
    QPushButton* BtnCredito = nullptr;   // "F6 - Crédito"
    QPushButton* BtnPix = nullptr;       // "F8 - Pix"
    QWidget* PnValores = nullptr;        // hidden until F1
    QLineEdit* EdtDinheiro = nullptr;
    QLineEdit* EdtDebito = nullptr;
    QLineEdit* EdtCredito = nullptr;
    QLineEdit* EdtCheque = nullptr;
    QLineEdit* EdtPix = nullptr;
    QLineEdit* EdtOutros = nullptr;
    QLineEdit* EdtTotalPedido = nullptr; // "Total A Receber": the amount due, set by the opener
    QLineEdit* EdtTroco = nullptr;
    QPushButton* BtnFinalizar = nullptr; // "F11 - CONFIRMAR"
    QToolButton* ImgCalculadora = nullptr;
    // The Pix QR code (shop with a key): F8 shows it for the amount due and waits for Enter
    // (received) or Esc (back); in the F1 form it follows the "Pix" amount. F4 copies its text.
    TPainelPix* PnPix = nullptr;
    QWidget* PnCpf = nullptr;            // shown when the company issues NFC-e
    QLineEdit* EdtCpf = nullptr;         // "CPF na nota"

    // The window's own values, reset on each showing.
    double TotalVenda = 0;
    bool TelaCancela = false;

    // Actions of the keys (F1, F5, F6, F8, F11, Esc) and of leaving "Dinheiro".
    void Informar();
    void PagarDebito();
    void PagarCredito();
    void PagarPix();
    void Confirmar();
    void Cancelar();
    void CalcularTroco();
    void ConfirmarPix(); // Enter while the F8 code is shown: the amount due paid by Pix
    void VoltarPix();    // Esc while the F8 code is shown: nothing paid

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool tratarTecla(int key);
    double valorDevido() const;
    void abrirCalculadora();
    void pixDigitado();
    void centrar();
};

inline TFrmTipoPagamento* FrmTipoPagamento = nullptr;
