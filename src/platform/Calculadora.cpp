#include "platform/Calculadora.h"

#include "platform/Regional.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

Calculadora::Calculadora(QWidget* parent, double initial) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calculadora"));
    setObjectName(QStringLiteral("Calculadora"));
    auto* layout = new QVBoxLayout(this);
    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("EdtCalcVisor"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setFocusPolicy(Qt::NoFocus);
    QFont f = m_display->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    m_display->setFont(f);
    layout->addWidget(m_display);

    struct Key { const char* text; const char* name; QChar key; int row, col; };
    static const Key keys[] = {
        {"C", "BtnCalcLimpar", u'C', 0, 0},   {"←", "BtnCalcApagar", u'\b', 0, 1},
        {"/", "BtnCalcDividir", u'/', 0, 3},  {"7", "BtnCalc7", u'7', 1, 0},
        {"8", "BtnCalc8", u'8', 1, 1},        {"9", "BtnCalc9", u'9', 1, 2},
        {"*", "BtnCalcMultiplicar", u'*', 1, 3}, {"4", "BtnCalc4", u'4', 2, 0},
        {"5", "BtnCalc5", u'5', 2, 1},        {"6", "BtnCalc6", u'6', 2, 2},
        {"-", "BtnCalcSubtrair", u'-', 2, 3}, {"1", "BtnCalc1", u'1', 3, 0},
        {"2", "BtnCalc2", u'2', 3, 1},        {"3", "BtnCalc3", u'3', 3, 2},
        {"+", "BtnCalcSomar", u'+', 3, 3},    {"0", "BtnCalc0", u'0', 4, 0},
        {",", "BtnCalcVirgula", u',', 4, 1},  {"=", "BtnCalcIgual", u'=', 4, 2},
    };
    auto* grid = new QGridLayout;
    for (const Key& k : keys) {
        auto* b = new QPushButton(QString::fromUtf8(k.text), this);
        b->setObjectName(QLatin1String(k.name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(48, 40);
        const QChar key = k.key;
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
        grid->addWidget(b, k.row, k.col);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnCalcOk"));
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &Calculadora::confirm);
    grid->addWidget(ok, 4, 3);
    layout->addLayout(grid);

    show(initial);
    m_startNew = true;
}

double Calculadora::value() const { return strToFloatDef(m_display->text(), 0.0); }

QString Calculadora::displayText() const { return m_display->text(); }

std::optional<double> Calculadora::calcular(QWidget* parent, double initial)
{
    Calculadora dlg(parent, initial);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.value();
}

void Calculadora::show(double v)
{
    if (!std::isfinite(v)) {
        m_display->setText(QStringLiteral("Erro"));
        m_error = true;
        return;
    }
    m_display->setText(floatToStr(v));
}

void Calculadora::clearAll()
{
    m_accumulator = 0.0;
    m_pending = QChar();
    m_startNew = true;
    m_error = false;
    m_display->setText(QStringLiteral("0"));
}

void Calculadora::digit(QChar d)
{
    if (m_error)
        clearAll();
    QString t = m_startNew ? QString() : m_display->text();
    m_startNew = false;
    if (d == u',') {
        if (t.contains(u','))
            return;
        if (t.isEmpty())
            t = QStringLiteral("0");
    } else if (t == u"0") {
        t.clear();
    }
    if (t.size() >= 15 && d != u',')
        return;
    m_display->setText(t + d);
}

static double apply(double a, QChar op, double b)
{
    switch (op.unicode()) {
    case u'+': return a + b;
    case u'-': return a - b;
    case u'*': return a * b;
    case u'/': return b == 0.0 ? std::nan("") : a / b;
    }
    return b;
}

void Calculadora::operation(QChar op)
{
    if (m_error)
        return;
    if (!m_pending.isNull() && !m_startNew)
        m_accumulator = apply(m_accumulator, m_pending, value());
    else if (m_pending.isNull())
        m_accumulator = value();
    m_pending = op;
    m_startNew = true;
    show(m_accumulator);
}

void Calculadora::equals()
{
    if (m_error || m_pending.isNull())
        return;
    const double result = apply(m_accumulator, m_pending, value());
    m_pending = QChar();
    m_startNew = true;
    m_accumulator = result;
    show(result);
}

void Calculadora::confirm()
{
    equals();
    if (!m_error)
        accept();
}

void Calculadora::press(QChar key)
{
    if (key.isDigit() || key == u',') {
        digit(key);
    } else if (key == u'.') {
        digit(u',');
    } else if (key == u'+' || key == u'-' || key == u'*' || key == u'/') {
        operation(key);
    } else if (key == u'=') {
        equals();
    } else if (key == u'C' || key == u'c') {
        clearAll();
    } else if (key == u'\b') {
        if (m_error || m_startNew)
            return;
        QString t = m_display->text();
        t.chop(1);
        if (t.isEmpty() || t == u"-")
            t = QStringLiteral("0");
        m_display->setText(t);
    }
}

void Calculadora::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_pending.isNull())
            confirm();
        else
            equals();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Backspace:
        press(u'\b');
        return;
    case Qt::Key_Delete:
        press(u'C');
        return;
    default:
        break;
    }
    const QString t = event->text();
    if (t.size() == 1 && QStringLiteral("0123456789,.+-*/=cC").contains(t[0])) {
        press(t[0]);
        return;
    }
    QDialog::keyPressEvent(event);
}
