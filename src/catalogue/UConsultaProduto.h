#pragma once

#include "kit/JanelaConsulta.h"

#include <QDialog>

#include <memory>

struct ListaPdv;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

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
// product description and unit; finds one by the beginning of the description, accents and case
// ignored. The list comes from the workstation's kept catalogue (CatalogoPdv): shown at once when
// it is current; while it is being read the picker says so and fills as it arrives.
class TFrmConsultaProduto : public JanelaConsulta {
    Q_OBJECT
public:
    explicit TFrmConsultaProduto(QWidget* parent = nullptr);

    QLineEdit* EdtNome = nullptr;
    QPushButton* BtnPesquisar = nullptr; // always disabled
    QTableView* GridClientes = nullptr;
    QLabel* LblSituacao = nullptr; // "Carregando…" while the list is being read

    // Hands the current packaging back to the destination and closes (accepted).
    void Confirmar() override;

    // Every way of closing clears both destination flags.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pesquisar(const QString& texto);
    void mostrarLista();
    void lerListaGuardada();
    std::shared_ptr<const ListaPdv> m_lista; // the list the grid shows
    bool m_aberto = false;
};

// The picker while it is open (set and cleared by its opener).
inline TFrmConsultaProduto* FrmConsultaProduto = nullptr;
