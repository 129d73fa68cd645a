#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

// The control that takes keys in `janela`: its focused control, or the window itself.
QWidget* alvo(QWidget* janela);

// Types `texto` into the focused control of `janela`, then Enter.
void digitar(QWidget* janela, const QString& texto);

// Presses a button from the keyboard (Space on it).
void apertar(QAbstractButton* botao);
// Focuses the field, deletes all its text and types `texto` (nothing: the field is emptied).
void digitarEm(QLineEdit* campo, const QString& texto);

// Acts on the modal windows a window opens: each step gets one modal window, in order, and must
// close it. A modal nobody expects, a step that leaves its window open, or a failed check closes
// every modal, so a failing test ends instead of hanging. Only the newest live Modais acts: an
// older one still in scope (its steps spent) would otherwise race the new one for the same window.
class Modais : public QObject {
public:
    using Passo = std::function<void(QWidget*)>;
    explicit Modais(QList<Passo> passos = {});
    ~Modais() override;
    int pendentes() const { return int(m_passos.size()); }

private:
    void tick();
    static void fechar(QWidget* m);
    QList<Passo> m_passos;
    QTimer m_timer;
    bool m_ocupado = false;
};
