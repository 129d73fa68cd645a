#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;
class ResultSetModel;

// Mode of the register picker, set by its opener just before showing it: "FechaCaixa" (closing
// window: lists registers for closing) or "usuario" (users window).
namespace UConsultaCaixa {
inline QString Tela;
} // namespace UConsultaCaixa

// Register picker: lists the registers (DM->CdsCaixa), finds one by the beginning of its name
// and hands the current one back to the window named by UConsultaCaixa::Tela.
class TFrmConsultaCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaCaixa(QWidget* parent = nullptr);

    QLineEdit* EdtNome = nullptr;
    QTableView* GridCaixa = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnPesquisar = nullptr; // hidden, no action

    // Hands the current register back (by Tela) and closes (accepted).
    void Confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pesquisar(const QString& texto);
    ResultSetModel* m_modelo = nullptr;
    bool m_carregado = false;
};

// The picker while it is open (set and cleared by its opener).
inline TFrmConsultaCaixa* FrmConsultaCaixa = nullptr;
