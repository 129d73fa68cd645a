#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;
class ResultSetModel;

// Mode of the operator picker, set by its opener just before showing it: "AberturaCaixa",
// "Sangria" or "ContasPagar". Keeps the value last set for the rest of the run.
namespace UConsultaVendedor {
inline QString Tela;
} // namespace UConsultaVendedor

// Operator picker: lists the company's salespeople (DM->CdsVendedor), finds one by the beginning
// of its name and, on "Confirmar", writes it into the window named by UConsultaVendedor::Tela.
class TFrmConsultaVendedor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaVendedor(QWidget* parent = nullptr);

    QLineEdit* EdtNome = nullptr;
    QTableView* GridVendedor = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Writes the current operator into the opener chosen by Tela and closes (accepted); with an
    // unknown Tela nothing happens and the window stays open.
    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pesquisar(const QString& texto);
    ResultSetModel* m_modelo = nullptr;
    bool m_carregado = false;
};

// The picker while it is open (set and cleared by its opener).
inline TFrmConsultaVendedor* FrmConsultaVendedor = nullptr;
