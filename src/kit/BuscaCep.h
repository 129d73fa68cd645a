#pragma once

class QLineEdit;
class QWidget;

// Fills street, city and state from the CEP field (call it when the focus leaves the CEP).
// Only a found CEP replaces the three fields; an empty CEP does nothing, and a failure shows
// "Cep inválido." through the error dialog and keeps what the fields held.
void buscarCep(QWidget* janela, QLineEdit* cep, QLineEdit* endereco, QLineEdit* cidade,
               QLineEdit* estado);
