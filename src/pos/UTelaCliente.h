#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class QrCodeView;

// The customer display ([Tela] Cliente=1): a second window, on the second screen when there is
// one, that follows the till: the items as they are rung up, the sale's total and, while the
// payment window shows it, the Pix QR code. It takes no focus and no input.
class TFrmTelaCliente : public QWidget {
    Q_OBJECT
public:
    // Follows `till` (shown and hidden with it, freed with it) and its total field.
    TFrmTelaCliente(QWidget* till, QLineEdit* totalDoCaixa);
    ~TFrmTelaCliente() override;

    // Creates the display for the till when the configuration asks for it.
    static void abrirSeConfigurada(QWidget* till, QLineEdit* totalDoCaixa);

    QLabel* LblLoja = nullptr;
    QTableView* GridItens = nullptr;
    QLabel* LblTotal = nullptr;
    QWidget* PnPixCliente = nullptr;
    QrCodeView* ImgQrCliente = nullptr;
    QLabel* LblPixCliente = nullptr;

    void mostrarPix(const QByteArray& payload, const QString& valorTexto, const QString& nome);
    void ocultarPix();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarTotal(const QString& texto);
    void posicionar();
    QWidget* m_till;
};

// The customer display while it exists.
inline TFrmTelaCliente* FrmTelaCliente = nullptr;
