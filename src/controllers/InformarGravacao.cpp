#include "controllers/InformarGravacao.h"

#include "platform/Dialogs.h"

bool informarGravacao(bool gravou) {
    if (gravou)
        dialogs().message(nullptr, QStringLiteral("Dados gravados com sucesso."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    else
        dialogs().message(nullptr, QStringLiteral("Erro ao gravados os dados."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Error);
    return gravou;
}
