#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The shop's scale-label layouts, kept by the manager: for each prefix, how many digits carry
// the product's scale code and whether the rest is the price (centavos) or the weight (grams).
// Every till of the company reads labels by these layouts.
class TFrmEtiquetaBalanca : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEtiquetaBalanca(QWidget* parent = nullptr);

    QTableView* GridEtiquetas = nullptr;
    QLineEdit* EdtPrefixo = nullptr;
    QComboBox* CmbDigitos = nullptr;
    QComboBox* CmbValor = nullptr;
    QLabel* LblExemplo = nullptr;
    QPushButton* BtnGravar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* BtnFechar = nullptr;

    void Gravar();
    void Excluir();

private:
    bool consultar();
    void mostrarAtual();
    void mostrarExemplo();
    bool alterar(int digitos);
};

// The layouts window while it is open (set and cleared by its opener).
inline TFrmEtiquetaBalanca* FrmEtiquetaBalanca = nullptr;
