#include "platform/TeclasOrfas.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QWidget>

#include <memory>

#include <xcb/xcb.h>

namespace {

QPointer<QWidget> g_casa;

// The window that has the keyboard now: the modal still up, else the active window, else home.
QWidget* janelaComTeclado() {
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow(),
                       static_cast<QWidget*>(g_casa)})
        if (w && w->window()->isVisible())
            return w->window();
    return nullptr;
}

// X: a key whose window is gone (Qt would drop it) or hidden is read as sent to the window that
// has the keyboard.
class FiltroNativo : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
        if (tipo != "xcb_generic_event_t")
            return false;
        auto* ev = static_cast<xcb_generic_event_t*>(mensagem);
        const uint8_t t = ev->response_type & 0x7f;
        if (t != XCB_KEY_PRESS && t != XCB_KEY_RELEASE)
            return false;
        auto* tecla = reinterpret_cast<xcb_key_press_event_t*>(ev);
        QWidget* origem = QWidget::find(WId(tecla->event));
        if (origem && origem->isVisible())
            return false;
        if (QWidget* destino = janelaComTeclado()) {
            tecla->event = xcb_window_t(destino->winId());
            tecla->child = XCB_WINDOW_NONE;
        }
        return false;
    }
};

// Qt: keys read for a window after it was hidden (read in the same batch as the Enter that closed
// it) are held, with every key after them, and handed in order, one per turn of the event loop, to
// the focused control of the window that has the keyboard by then. Never inside the handler that
// opened the closed box: that handler has returned before the first one is handed on.
class FiltroTeclas : public QObject {
public:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        const QEvent::Type t = e->type();
        if ((t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) ||
            !e->spontaneous() || !alvo->isWidgetType())
            return false;
        // A window hidden after it was shown: a box that has just closed (not a window that was
        // never shown, as tests drive them).
        QWidget* janela = static_cast<QWidget*>(alvo)->window();
        const bool orfa =
            janela->isHidden() && janela->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (!orfa && m_fila.isEmpty())
            return false;
        if (t == QEvent::ShortcutOverride)
            return orfa; // the press that follows is held or delivered as a whole
        auto* k = static_cast<QKeyEvent*>(e);
        m_fila.enqueue(std::make_shared<QKeyEvent>(t, k->key(), k->modifiers(), k->text(),
                                                   k->isAutoRepeat(), k->count()));
        QTimer::singleShot(0, this, [this] { entregar(); });
        return true;
    }

private:
    void entregar() {
        if (m_fila.isEmpty())
            return;
        const std::shared_ptr<QKeyEvent> k = m_fila.dequeue();
        QWidget* janela = janelaComTeclado();
        if (!janela)
            return;
        QWidget* destino = janela->focusWidget() ? janela->focusWidget() : janela;
        QKeyEvent copia(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                        k->count());
        QCoreApplication::sendEvent(destino, &copia);
    }

    QQueue<std::shared_ptr<QKeyEvent>> m_fila;
};

} // namespace

void TeclasOrfas::instalar(QWidget* casa)
{
    // Only X addresses keys to a window before the program has read them; elsewhere (the
    // offscreen platform of the tests) a key is delivered where it is sent.
    static FiltroNativo* nativo = nullptr;
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    g_casa = casa;
    if (!nativo) {
        auto* teclas = new FiltroTeclas;
        teclas->setParent(qApp);
        qApp->installEventFilter(teclas);
        nativo = new FiltroNativo;
        qApp->installNativeEventFilter(nativo);
    }
}
