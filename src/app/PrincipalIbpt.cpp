// The manager's notice of an IBPT table past its validity.
#include "app/U_Principal.h"

#include "controllers/UIbptController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"

#include <QDate>

void TFrmPrincipal::AvisarIbpt() {
    if (!gerente())
        return;
    TIbptModel::Situacao s;
    if (!TIbptController().Consultar(&s))
        return; // a notice that cannot be read is not worth a message of its own
    const QString aviso = TIbptController::Aviso(s, QDate::currentDate());
    if (!aviso.isEmpty())
        dialogs().message(this, aviso, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}
