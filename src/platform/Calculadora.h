#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// A small pop-up calculator titled "Calculadora": digits, decimal comma, + - * /, =, C and
// backspace, from the buttons or the keyboard. Enter works as "=" and, with nothing pending,
// confirms; "OK" confirms; Esc cancels. Buttons are named "BtnCalc0".."BtnCalc9",
// "BtnCalcVirgula", "BtnCalcSomar", "BtnCalcSubtrair", "BtnCalcMultiplicar", "BtnCalcDividir",
// "BtnCalcIgual", "BtnCalcLimpar", "BtnCalcOk"; the display is "EdtCalcVisor".
class Calculadora : public QDialog {
    Q_OBJECT
public:
    explicit Calculadora(QWidget* parent = nullptr, double initial = 0.0);

    double value() const;      // the number on the display
    QString displayText() const;

    // Shows the calculator modally; the value when confirmed, nullopt when cancelled.
    static std::optional<double> calcular(QWidget* parent, double initial = 0.0);

    // The same actions as the buttons ('0'..'9', ',', '+', '-', '*', '/', '=', 'C', '\b').
    void press(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void digit(QChar d);
    void operation(QChar op);
    void equals();
    void clearAll();
    void confirm();
    void show(double v);

    QLineEdit* m_display = nullptr;
    double m_accumulator = 0.0;
    QChar m_pending;         // pending operation, null when none
    bool m_startNew = true;  // the next digit starts a new number
    bool m_error = false;
};
