#pragma once

#include "fiscal/PixBrCode.h"

#include <QByteArray>
#include <QFrame>

class QLabel;
class QrCodeView;

// The Pix QR code of an amount at the till: the code large enough for a phone at arm's length,
// beside it the amount and the receiver in words, and the keys. Shown by the payment window (F8
// with a key, or a Pix amount typed in the F1 form) and mirrored on the customer display.
// Nothing here confirms a payment: a static code has no provider behind it, the cashier sees the
// transfer arrive and confirms.
class TPainelPix : public QFrame {
    Q_OBJECT
public:
    explicit TPainelPix(QWidget* parent = nullptr);
    ~TPainelPix() override;

    QrCodeView* ImgQrPix = nullptr;
    QLabel* LblValorPix = nullptr;
    QLabel* LblRecebedorPix = nullptr;
    QLabel* LblChavePix = nullptr;
    QLabel* LblTeclasPix = nullptr;

    // Shows the code of `valor` for the sale `codPedido` (its txid); with aguardando, the keys of
    // the confirmation (Enter, Esc) are shown too. False, and the panel hidden, when there is
    // no code to show (no key, an amount of zero or less).
    bool mostrar(double valor, int codPedido, bool aguardando);
    void ocultar();
    bool mostrando() const { return !m_payload.isEmpty(); }
    bool aguardando() const { return m_aguardando; }
    double valor() const { return m_valor; }
    QByteArray copiaECola() const { return m_payload; }
    // Puts the "copia e cola" text on the clipboard and says so on the panel.
    void copiar();

private:
    QByteArray m_payload;
    double m_valor = 0;
    bool m_aguardando = false;
};
