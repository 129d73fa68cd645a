/*
 * Helpers that read the accounts forms' widgets as values for saving and normalize or format their
 * text. formatarAoSair attaches one shared focus-out filter, owned by the given object, to several
 * amount fields.
 */
#include "finance/CamposConta.h"

#include "kit/CamposCadastro.h"
#include "platform/DateEdit.h"
#include "platform/FormatarNumero.h"
#include "platform/Regional.h"

#include <QFocusEvent>
#include <QLineEdit>

TDateTime lerData(const DateEdit* campo) {
    if (campo->isEmptyDate())
        return {};
    if (campo->hasValidDate())
        return campo->date();
    return strToDate(campo->dateText()); // a text that is not a date stops the save
}

int lerInteiro(const QLineEdit* campo) {
    return campo->text().isEmpty() ? 0 : strToInt(campo->text());
}

Currency lerValorCampo(const QLineEdit* campo) {
    return lerValor(campo->text()).value_or(Currency());
}

void zeroSeVazio(QLineEdit* campo, bool positivo) {
    int n = 0;
    // Empty text becomes "0" in every case; with positivo, text such as "-3" or "abc" (not an
    // integer, or below 1) does too.
    if (campo->text().isEmpty() || (positivo && (!tryStrToInt(campo->text(), &n) || n < 1)))
        campo->setText(QStringLiteral("0"));
}

namespace {
class FormatarValor : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            auto* campo = static_cast<QLineEdit*>(o);
            // Focus lost to a window switch or a popup is ignored, as is a disabled field or one
            // whose window is hidden, so formatting runs only when the user moves on inside the
            // visible form.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason &&
                campo->isEnabled() && campo->window()->isVisible())
                FormatarNumero(campo);
        }
        // Returns false so the focus-out still reaches the field.
        return false;
    }
};
} // namespace

void formatarAoSair(QObject* dono, std::initializer_list<QLineEdit*> campos) {
    auto* filtro = new FormatarValor(dono);
    for (QLineEdit* c : campos)
        c->installEventFilter(filtro);
}
