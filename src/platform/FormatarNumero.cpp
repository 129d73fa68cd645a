#include "platform/FormatarNumero.h"

#include "platform/Dialogs.h"
#include "platform/Regional.h"

#include <QLineEdit>

bool FormatarNumero(QLineEdit* campo)
{
    if (const auto texto = formatarNumero(campo->text())) {
        campo->setText(*texto);
        return true;
    }
    dialogs().message(campo->window(), QStringLiteral("Por favor, insira um valor numérico válido."),
                      applicationTitle(), Dialogs::Icon::None);
    campo->setFocus(Qt::OtherFocusReason);
    return false;
}
