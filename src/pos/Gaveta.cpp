#include "pos/Gaveta.h"

#include "controllers/UGavetaController.h"
#include "platform/AppConfig.h"
#include "platform/Dialogs.h"
#include "platform/PosPrinter.h"

namespace Gaveta {

bool abrir(QWidget* janela) {
    try {
        PosPrinter::fromConfig(appConfig()).openDrawer();
        return true;
    } catch (const PrinterError& e) {
        dialogs().message(janela, QStringLiteral("Não foi possível abrir a gaveta: ") + e.message(),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return false;
    }
}

bool ligada(QWidget* janela) {
    if (appConfig().impressora.gaveta)
        return true;
    dialogs().message(janela,
                      QStringLiteral("A gaveta está desligada na configuração da impressora."),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    return false;
}

bool abrirAutorizada(QWidget* janela, int caixa, const QString& motivo) {
    TGavetaController c;
    c.GavetaModel().Caixa = caixa;
    c.GavetaModel().Motivo = motivo;
    if (!c.AbrirGaveta()) {
        dialogs().message(janela,
                          QStringLiteral("A abertura da gaveta não foi autorizada pelo servidor. "
                                         "Verifique a conexão e se o caixa está aberto, e tente "
                                         "novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return false;
    }
    return abrir(janela);
}

} // namespace Gaveta
