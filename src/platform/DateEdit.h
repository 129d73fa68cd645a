#pragma once

#include "platform/TDateTime.h"

#include <QLineEdit>

class QCalendarWidget;

// A date field that may hold no date: a masked edit "99/99/9999" whose empty form reads
// "  /  /    ". Typed as dd/mm/yyyy; a calendar pops up from its button (or Alt+Down / F4).
// The value is TDateTime zero when empty or not a valid date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    static QString emptyText() { return QStringLiteral("  /  /    "); }

    TDateTime date() const;              // zero when empty or not a date
    void setDate(TDateTime value);       // zero empties the field
    QDate qdate() const;                 // invalid when empty or not a date
    void setQDate(const QDate& date);    // invalid empties the field
    bool isEmptyDate() const;            // nothing typed
    bool hasValidDate() const;           // a complete, existing date
    // The text as the user sees it, blanks included ("01/02/2024", "  /  /    ").
    QString dateText() const { return displayText(); }
    void clearDate();

    void showCalendar();

signals:
    void dateChanged(TDateTime value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCalendarWidget* m_calendar = nullptr;
};
