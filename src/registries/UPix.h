#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeView;

// The shop's Pix data, kept by the manager ("Cadastros" > "Pix"): the key (CPF, CNPJ, e-mail,
// +55 phone or random key, its kind read from its form), the receiver's name and city as the
// payer's bank shows them. With a key the till shows a QR code for the amount due; removing the
// key turns that off. A sample code of R$ 1,00 shows what the till will show.
class TFrmPix : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPix(QWidget* parent = nullptr);

    QLineEdit* EdtChave = nullptr;
    QLabel* LblTipoChave = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* EdtCidade = nullptr;
    QrCodeView* ImgExemplo = nullptr;
    QPushButton* BtnGravar = nullptr;
    QPushButton* BtnRemover = nullptr;
    QPushButton* BtnFechar = nullptr;

    void Gravar();
    void Remover();

private:
    void consultar();
    void mostrarTipo();
    bool gravar(const QString& tipo, const QString& chave, const QString& nome,
                const QString& cidade);
};

inline TFrmPix* FrmPix = nullptr;
