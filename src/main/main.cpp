#include "app/ULogin.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"
#include "platform/Dialogs.h"
#include "platform/Regional.h"
#include "platform/Style.h"

#include "platform/GuardedApplication.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    applyTilvarStyle(app);
    QApplication::setApplicationName(QStringLiteral("Tilvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tilvar"));
    installBrazilianLocale();

    const QString configPath = AppConfig::defaultPath();
    if (!QFileInfo::exists(configPath)) {
        dialogs().error(nullptr, QStringLiteral("Arquivo de configuração não encontrado: %1").arg(configPath));
        return 1;
    }
    appConfig() = AppConfig::load(configPath);

    std::unique_ptr<TDM> dm;
    try {
        dm = std::make_unique<TDM>(ConnectionSettings::fromConfig(appConfig()));
    } catch (const DbError& e) {
        // No retry and no offline mode: say which server failed and end.
        dialogs().error(nullptr, e.message());
        return 1;
    }

    TFrmLogin login;
    login.show();
    return QApplication::exec();
}
