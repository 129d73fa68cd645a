#include "kit/ConferirCampos.h"

#include "kit/CamposCadastro.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/Regional.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

#include <cmath>

namespace {
// Long texts are cut in the message so that it stays readable.
QString trecho(const QString& texto) {
    constexpr int kMaximo = 40;
    return texto.size() <= kMaximo ? texto : texto.left(kMaximo) + QStringLiteral("…");
}

bool temControle(const QString& texto) {
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Half of a character outside the basic plane (an emoji): what a field's length limit leaves
// when it falls in the middle of one. Stored, it becomes "?".
bool temMetade(const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        else if (texto[i].isSurrogate())
            return true;
    }
    return false;
}

// Shows the page of every tab widget that holds the field, so that the focus can reach it.
void mostrarPagina(QWidget* campo) {
    for (QWidget* w = campo; w && w->parentWidget(); w = w->parentWidget())
        if (auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (qobject_cast<QTabWidget*>(pilha->parentWidget()))
                pilha->setCurrentWidget(w);
}

bool recusar(QWidget* campo, const QString& motivo) {
    dialogs().message(campo->window(), nomeDoCampo(campo) + QStringLiteral(": ") + motivo,
                      QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    mostrarPagina(campo);
    campo->setFocus();
    return false;
}
} // namespace

QString motivoRecusa(const QString& texto, Regra regra) {
    if (temControle(texto))
        return QStringLiteral("o texto tem caracteres de controle (tabulação, quebra de linha ou "
                              "outros), que não podem ser gravados.");
    if (temMetade(texto))
        return QStringLiteral("o último caractere foi cortado pelo limite de tamanho do campo; "
                              "apague-o e grave de novo.");
    const QString t = texto.trimmed();
    if (regra == Regra::Texto || t.isEmpty())
        return {};
    bool ok = false;
    switch (regra) {
    case Regra::Inteiro:
        ok = tryStrToInt(t, nullptr);
        break;
    case Regra::Valor:
        ok = lerValor(t).has_value();
        break;
    case Regra::Numero: {
        double v = 0;
        ok = tryStrToFloat(t, &v) && dentroDoLimite(v);
        break;
    }
    case Regra::Texto:
        break;
    }
    if (ok)
        return {};
    return QStringLiteral("'%1' não é %2.")
        .arg(trecho(t), regra == Regra::Inteiro ? QStringLiteral("um valor inteiro válido")
                                                : QStringLiteral("um valor válido"));
}

QString nomeDoCampo(const QWidget* campo) {
    if (const QWidget* janela = campo->window())
        for (const QLabel* l : janela->findChildren<QLabel*>())
            if (l->buddy() == campo) {
                QString t = l->text();
                t.remove(QLatin1Char('&')).remove(QLatin1Char('*')).remove(QLatin1Char(':'));
                if (!t.trimmed().isEmpty())
                    return t.trimmed();
            }
    return campo->accessibleName().isEmpty() ? campo->objectName() : campo->accessibleName();
}

bool conferirCampo(QLineEdit* campo, Regra regra) {
    const QString motivo = motivoRecusa(campo->text(), regra);
    return motivo.isEmpty() || recusar(campo, motivo);
}

bool dentroDoLimite(double valor) {
    return std::isfinite(valor) && std::fabs(valor) < 9.2e14;
}

bool recusarValor(QLineEdit* campo) {
    return recusar(campo, QStringLiteral("'%1' não é um valor válido.").arg(trecho(campo->text())));
}

bool conferirData(DateEdit* campo) {
    if (campo->isEmptyDate() || campo->hasValidDate())
        return true;
    return recusar(campo, QStringLiteral("'%1' não é uma data válida.").arg(campo->dateText()));
}
