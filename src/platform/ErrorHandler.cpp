#include "platform/ErrorHandler.h"

#include "platform/Dialogs.h"

#include <QString>

QString exceptionMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Erro desconhecido");
}

void showCurrentException(QWidget* parent)
{
    dialogs().error(parent, exceptionMessage(std::current_exception()));
}

bool runGuarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        showCurrentException(parent);
        return false;
    }
}
