#include "platform/Validators.h"

#include <vector>

namespace {

// The digits after dropping ". / -" and blanks around; false for any other character or too many.
bool documentDigits(const QString& text, int length, std::vector<int>* digits)
{
    digits->clear();
    for (QChar c : text.trimmed()) {
        if (c == u'.' || c == u'/' || c == u'-')
            continue;
        if (c < u'0' || c > u'9')
            return false;
        digits->push_back(c.unicode() - u'0');
    }
    if (digits->empty() || static_cast<int>(digits->size()) > length)
        return false;
    digits->insert(digits->begin(), static_cast<size_t>(length) - digits->size(), 0);
    for (int d : *digits)
        if (d != digits->front())
            return true;
    return false; // all digits equal (00000000000000, 11111111111, ...)
}

int checkDigit(const std::vector<int>& digits, size_t count, const std::vector<int>& weights)
{
    int sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += digits[i] * weights[i];
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

QString somenteDigitos(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

bool cnpjValido(const QString& text)
{
    std::vector<int> d;
    if (!documentDigits(text, 14, &d))
        return false;
    static const std::vector<int> w1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const std::vector<int> w2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return checkDigit(d, 12, w1) == d[12] && checkDigit(d, 13, w2) == d[13];
}

bool cpfValido(const QString& text)
{
    std::vector<int> d;
    if (!documentDigits(text, 11, &d))
        return false;
    static const std::vector<int> w1{10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const std::vector<int> w2{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return checkDigit(d, 9, w1) == d[9] && checkDigit(d, 10, w2) == d[10];
}
