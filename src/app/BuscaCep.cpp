#include "app/BuscaCep.h"

#include "controllers/UClienteController.h"
#include "platform/ErrorHandler.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Hourglass while the window waits for the service.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

} // namespace

void buscarCep(QWidget* janela, QLineEdit* cep, QLineEdit* endereco, QLineEdit* cidade,
               QLineEdit* estado)
{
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
