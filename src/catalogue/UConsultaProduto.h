#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;
class ResultSetModel;

// Where the product picker hands its barcode back, set by the opener just before showing it and
// cleared by the picker whenever it closes (one opening only):
//   Entrada          -> the stock movement window
//   ConsultaPreco    -> the price check (when Entrada is false)
//   neither          -> the sale screen
namespace UConsultaProduto {
inline bool Entrada = false;
inline bool ConsultaPreco = false;
} // namespace UConsultaProduto
// Also reachable unqualified, as the openers write them.
using UConsultaProduto::ConsultaPreco;
using UConsultaProduto::Entrada;

// Product picker: every packaging of the company (DM->CdsConsultaEmbPdv) with its barcode,
// product description and unit; finds one by the beginning of the description.
class TFrmConsultaProduto : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaProduto(QWidget* parent = nullptr);

    QLineEdit* EdtNome = nullptr;
    QPushButton* BtnPesquisar = nullptr; // always disabled
    QTableView* GridClientes = nullptr;
    QPushButton* BtnConfirmar = nullptr;

    // Hands the current packaging back to the destination and closes (accepted).
    void Confirmar();

    // Every way of closing clears both destination flags.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pesquisar(const QString& texto);
    ResultSetModel* m_modelo = nullptr;
    bool m_carregado = false;
};

// The picker while it is open (set and cleared by its opener).
inline TFrmConsultaProduto* FrmConsultaProduto = nullptr;
