#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Tabela IBPT" (manager): the table of approximate taxes (Lei 12.741) in use for the company's
// notes, and the import of the state's file published by the IBPT, which replaces it whole.
class TFrmIbpt : public QDialog {
    Q_OBJECT
public:
    explicit TFrmIbpt(QWidget* parent = nullptr);

    QLabel* LblSituacao = nullptr;
    QLineEdit* EdtArquivo = nullptr;
    QPushButton* BtnProcurar = nullptr;
    QPushButton* BtnImportar = nullptr;
    QPushButton* BtnFechar = nullptr;

    void Carregar();
    bool Importar();

private:
    void caber();
};

inline TFrmIbpt* FrmIbpt = nullptr;
