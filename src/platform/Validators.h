#pragma once

#include <QString>

// Only the digits of a text ("12.345.678/0001-95" -> "12345678000195").
QString somenteDigitos(const QString& text);

// CNPJ check digits. The characters ".", "/" and "-" and surrounding blanks are ignored, a
// shorter number is filled with leading zeros to 14 digits; any other character, more than 14
// digits, an empty text or all digits equal make it invalid.
bool cnpjValido(const QString& text);
// CPF check digits, the same way with 11 digits.
bool cpfValido(const QString& text);
