#include "platform/DateEdit.h"

#include "platform/Regional.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
    setText(QString());
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                              QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Calendário"));
    connect(pick, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QDate DateEdit::qdate() const
{
    TDateTime v;
    if (!tryStrToDate(displayText(), &v))
        return {};
    // Only a complete dd/mm/yyyy counts here; shorter forms are left to strToDate's callers.
    if (displayText().contains(u' '))
        return {};
    return v.date();
}

TDateTime DateEdit::date() const
{
    const QDate d = qdate();
    return d.isValid() ? TDateTime::fromDate(d) : TDateTime();
}

bool DateEdit::hasValidDate() const { return qdate().isValid(); }

bool DateEdit::isEmptyDate() const { return displayText() == emptyText(); }

void DateEdit::setQDate(const QDate& date)
{
    if (!date.isValid()) {
        clearDate();
        return;
    }
    setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

void DateEdit::setDate(TDateTime value)
{
    if (value.isZero())
        clearDate();
    else
        setQDate(value.date());
}

void DateEdit::clearDate() { setText(QString()); }

void DateEdit::showCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) {
            setQDate(d);
            m_calendar->hide();
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            setQDate(d);
            m_calendar->hide();
            setFocus();
        });
    }
    m_calendar->setSelectedDate(hasValidDate() ? qdate() : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
