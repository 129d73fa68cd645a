#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

// Enter (Return or keypad Enter, no modifiers) moves the focus to the next control as Tab does,
// in the windows it is installed for. Exceptions: on a push or tool button Enter clicks it; a
// multi-line edit, a grid and a grid's cell editor keep their own Enter; so does a widget marked
// with setExcluded() (a field whose own Enter handler matters, such as a barcode field), where
// Qt then goes on as usual (in a QDialog the default button follows unless the field accepts
// the key).
// In the same windows the arrow keys choose within a radio group (button group or auto-exclusive
// siblings) whatever its layout, as on every desktop: Down/Right the next, Up/Left the previous.
// Enter in a window Qt does not hold active yet makes it active first, so the focus never moves
// without its focus-out (the check a field runs on leaving).
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    // Enter-as-Tab for every control of this window (also controls added later).
    static void install(QWidget* window);
    static void uninstall(QWidget* window);
    static bool isInstalled(const QWidget* window);
    // Lets this widget receive Enter itself.
    static void setExcluded(QWidget* widget, bool excluded = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QObject* parent);
    static EnterAsTab* filter();
    QSet<const QWidget*> m_windows;
};
