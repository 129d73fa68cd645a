#pragma once

#include "data/ResultSet.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// "Cancelar NFC-e" (manager): on the page "Cancelamento" an authorised note is found by sale,
// number or key (with none, the notes still within the cancellation window) and cancelled with
// a justification; the sale goes with it only when the state registered the event. On the page
// "Inutilização" the gaps of numbering the program finds are listed; a range is voided with a
// justification. Every refusal is said in Portuguese and changes nothing.
class TFrmCancelarNFCe : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCancelarNFCe(QWidget* parent = nullptr);

    QTabWidget* Paginas = nullptr;
    // Cancelamento
    QLineEdit* EdtVenda = nullptr;
    QLineEdit* EdtNumero = nullptr;
    QLineEdit* EdtChave = nullptr;
    QPushButton* BtnPesquisar = nullptr;
    QTableView* GrdNotas = nullptr;
    QLineEdit* EdtJustificativa = nullptr;
    QPushButton* BtnCancelar = nullptr;
    ResultSet Notas;
    // Inutilização
    QTableView* GrdLacunas = nullptr;
    QLineEdit* EdtSerie = nullptr;
    QLineEdit* EdtInicio = nullptr;
    QLineEdit* EdtFim = nullptr;
    QLineEdit* EdtJustInutilizacao = nullptr;
    QPushButton* BtnAtualizar = nullptr;
    QPushButton* BtnInutilizar = nullptr;
    ResultSet Lacunas;

    // Loads the notes of the criteria typed.
    void Pesquisar();
    // Cancels the note of the grid's current row, after the manager confirms; true when done.
    bool CancelarNota();
    // Loads the proposed gaps; the first fills the range.
    void CarregarLacunas();
    // Voids the range typed, after the manager confirms; true when done.
    bool Inutilizar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    static QTableView* criarGrade(QWidget* pai, const char* nome, ResultSet* linhas);
    QWidget* criarCancelamento();
    QWidget* criarInutilizacao();
    void lacunaEscolhida(int linha);
    bool m_carregado = false;
};

inline TFrmCancelarNFCe* FrmCancelarNFCe = nullptr;
