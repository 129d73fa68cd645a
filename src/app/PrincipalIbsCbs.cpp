// The main window's IBS/CBS entries: the manager's rates window and the December warning.
#include "app/U_Principal.h"

#include "controllers/UIbsCbsController.h"
#include "kit/AbrirJanela.h"
#include "platform/Dialogs.h"
#include "registries/UAliquotasIbsCbs.h"

void TFrmPrincipal::AliquotasIbsCbs()
{
    if (!Permissao())
        return;
    abrirJanela(this, FrmAliquotasIbsCbs);
}

void TFrmPrincipal::AvisarIbsCbs()
{
    if (!gerente())
        return;
    const QString aviso = TIbsCbsController().Aviso();
    if (!aviso.isEmpty())
        dialogs().message(this, aviso, tilvar(), Dialogs::Icon::Warning);
}
