#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;
class ResultSetModel;

// Stock count by scanning: each scan adds the scanned packaging's units to the product's running
// count on the server; the list (DM->CdsContagemEstoque) shows stock, count and difference.
class TFrmContagemEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContagemEstoque(QWidget* parent = nullptr);

    QLineEdit* EdtCodBarras = nullptr;
    QTableView* GridContagem = nullptr;
    QPushButton* btnDeletar = nullptr;  // "Limpar a Contagem"
    QPushButton* BtnExportar = nullptr; // "Importar Planilha": writes the count file

    // Leaving the barcode field with a barcode: counts one scan of it.
    void RegistrarContagem();
    // Resets the company's count (no question) and reloads the list.
    void LimparContagem();
    // Writes the list as shown to ArquivoContagem(), replacing it.
    void ExportarPlanilha();

    // "Contagem.csv" in the working folder.
    static QString ArquivoContagem();
    // The count file's bytes for the list as the grid shows it: the column titles separated by
    // tabs, then per row each value in double quotes followed by a tab (NULL writes nothing);
    // Windows-1252, CRLF line ends.
    QByteArray TextoContagem() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ResultSetModel* m_modelo = nullptr;
};

// The stock count while it is open (set and cleared by its opener).
inline TFrmContagemEstoque* FrmContagemEstoque = nullptr;
