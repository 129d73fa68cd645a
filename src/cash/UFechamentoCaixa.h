#pragma once

#include <QDialog>
#include <QLineEdit>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// An amount box: right-aligned money field shown as "#,##0.00". texto() is the value as the
// closing reads it: fixed two decimals, decimal comma, no thousands ("1234,50"), "" when empty.
class TValorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValorEdit(QWidget* parent = nullptr);
    QString texto() const;       // the text of a box that is not a number comes back unchanged
    void setValor(double valor); // shows the value formatted
    // Shows a number given as text ("150,5"); a text that is not a number is shown as it stands.
    void setTexto(const QString& texto);

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

// Closing the register: picks the register, shows or prints the totals the server computed for
// the movement, takes the counted amounts per means and closes the movement.
class TFrmFechamentoCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFechamentoCaixa(QWidget* parent = nullptr);

    // Key of the register to close, written by the register picker (mode "FechaCaixa") together
    // with EdtCaixa. Lives for the whole run.
    static inline int NCaixa = 0;

    QLineEdit* EdtCaixa = nullptr;       // name of the picked register, "0" at start
    QPushButton* BtnPesqCaixa = nullptr; // "Pesquisar"
    QLabel* lblValorInicial = nullptr;   // opening amount, "0" at start
    TValorEdit* EdtDinheiro = nullptr;
    TValorEdit* EdtDebito = nullptr;
    TValorEdit* EdtCredito = nullptr;
    TValorEdit* EdtPix = nullptr;
    TValorEdit* EdtOutros = nullptr;
    TValorEdit* EdtSangria = nullptr;
    TValorEdit* EdtTroco = nullptr;
    TValorEdit* EdtTotalDinheiro = nullptr; // cash that should be in the drawer; shown only
    QGroupBox* RdOpcao = nullptr;           // "Gera no Cupom" / "Na Tela"
    QRadioButton* RdGeraNoCupom = nullptr;
    QRadioButton* RdNaTela = nullptr;
    QPushButton* BtnResumoCaixa = nullptr;  // "Imprimir Resumo Caixa"
    QPushButton* BtnFecharCaixa = nullptr;  // "Fechar Caixa"
    QPushButton* BtnCancelar = nullptr;     // "Cancelar"

    void PesquisarCaixa();
    // After a pick: the opening amount of NCaixa, or "Este caixa esta fechado !".
    void VerificarAbertura();
    void ResumoCaixa();
    void CalcularTotalDinheiro();
    void FecharCaixa();

    // The summary printout of these totals as tagged 48-column lines.
    QStringList ResumoLinhas(double dinheiro, double debito, double credito, double pix,
                             double outros, double sangria, double troco) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

inline TFrmFechamentoCaixa* FrmFechamentoCaixa = nullptr;
