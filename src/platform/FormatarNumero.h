#pragma once

class QLineEdit;

// Amount-field formatting on leaving the field (withdrawal, accounts payable and receivable):
// the text without its "." is read as a number (decimal comma) and written back as "#,##0.00"
// ("1500" -> "1.500,00"; "1.500,00" stays). When it is not a number, shows "Por favor, insira um
// valor numérico válido." and puts the focus back into the field. True when the text was
// formatted.
bool FormatarNumero(QLineEdit* campo);
