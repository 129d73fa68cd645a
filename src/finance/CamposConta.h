#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <initializer_list>

class DateEdit;
class QLineEdit;
class QObject;

// Reading and showing the fields of the accounts windows.

// The date of a date field: zero ("no date") when it shows the empty mask; otherwise the date,
// or the conversion error ("'x' não é uma data válida") when the text is not a date.
TDateTime lerData(const DateEdit* campo);
// 0 when the field is empty; otherwise its integer, or the conversion error.
int lerInteiro(const QLineEdit* campo);
// The amount in the field ("1.234,50"), 0 when empty or not a number.
Currency lerValorCampo(const QLineEdit* campo);
// "0" in place of an empty text, or of a number below 1 when `positivo`.
void zeroSeVazio(QLineEdit* campo, bool positivo = false);
// Amount fields formatted as "#,##0.00" when the focus leaves them while they are enabled
// (FormatarNumero: a text that is not a number is refused and the focus goes back).
void formatarAoSair(QObject* dono, std::initializer_list<QLineEdit*> campos);
