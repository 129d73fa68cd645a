#pragma once

#include "data/ResultSet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ResultSetModel;

// "Alíquotas IBS/CBS" (manager): the rates (%) of each year the company's notes use, its own or
// the installation's, and the company's own rates for a year. The server refuses a year without
// any rate above zero, and a register does not open in a year without rates while the notes
// carry the group.
class TFrmAliquotasIbsCbs : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAliquotasIbsCbs(QWidget* parent = nullptr);

    QTableView* GridAliquotas = nullptr;
    QLineEdit* EdtAno = nullptr;
    QLineEdit* EdtCBS = nullptr;
    QLineEdit* EdtIBSUF = nullptr;
    QLineEdit* EdtIBSMun = nullptr;
    QLabel* LblSituacao = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QPushButton* BtnFechar = nullptr;

    void Carregar();
    bool Salvar();

private:
    void mostrarLinha();
    ResultSet m_aliquotas;
    ResultSetModel* m_modelo = nullptr;
};

inline TFrmAliquotasIbsCbs* FrmAliquotasIbsCbs = nullptr;
