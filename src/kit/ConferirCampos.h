#pragma once

#include <QString>

class DateEdit;
class QLineEdit;
class QWidget;

// Checks of what was typed, run before anything is sent: a text the server would store wrongly
// or refuse with a driver message is refused here, with a Portuguese message naming the field.

// What a field must hold.
enum class Regra {
    Texto,   // any text without control characters (tab, line feed, escape…) or half characters
    Inteiro, // empty, or an integer of 32 bits
    Valor,   // empty, or money "1.234,50" (within the fixed-point range)
    Numero,  // empty, or a number "12,5" within the fixed-point range
};

// Why `texto` does not fit the rule (the message without the field's name); empty when it fits.
QString motivoRecusa(const QString& texto, Regra regra);

// The caption a person reads for the field: its label's text without "*", ":" or "&", else its
// accessible name, else its objectName.
QString nomeDoCampo(const QWidget* campo);

// Checks the field; on a refusal says why (caption "TILVAR"), puts the focus on the field (its
// page shown) and returns false.
bool conferirCampo(QLineEdit* campo, Regra regra);
// A date field: empty or a complete, existing date (31/02/2026 is refused).
bool conferirData(DateEdit* campo);

// A number the money columns hold: finite and below 9.2e14 in size (the fixed-point range).
bool dentroDoLimite(double valor);
// For windows that read numbers their own way: says "'<text>' não é um valor válido." naming the
// field, focuses it and returns false.
bool recusarValor(QLineEdit* campo);
