#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TPictureBox;

// Price check: shows the description, selling price and picture of a scanned barcode.
class TFrmConsultaPreco : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaPreco(QWidget* parent = nullptr);

    QLineEdit* EdtCodBarras = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // the product description
    QLabel* EdtValor = nullptr;      // the price, "#,##0.00"
    QLabel* EdtDescricao = nullptr;  // emptied when a barcode is not found
    TPictureBox* DBImage1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // What leaving EdtCodBarras does: with an empty field the product picker chooses the barcode
    // first; then the barcode is looked up. Server errors are not caught here.
    void ConsultarPreco();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool m_consultando = false;
    bool m_fechando = false;
};

// The price check while it is open (set and cleared by its opener).
inline TFrmConsultaPreco* FrmConsultaPreco = nullptr;
