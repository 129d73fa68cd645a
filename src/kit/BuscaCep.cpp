#include "kit/BuscaCep.h"

#include "controllers/UClienteController.h"
#include "platform/CursorEspera.h"
#include "platform/ErrorHandler.h"

#include <QLineEdit>

void buscarCep(QWidget* janela, QLineEdit* cep, QLineEdit* endereco, QLineEdit* cidade,
               QLineEdit* estado) {
    runGuarded(janela, [&] {
        TClienteController cliente;
        {
            CursorEspera espera;
            cliente.PegarCEP(cep->text());
        }
        if (!cliente.Encontrado)
            return;
        endereco->setText(cliente.Endereco);
        cidade->setText(cliente.Cidade);
        estado->setText(cliente.UF);
    });
}
