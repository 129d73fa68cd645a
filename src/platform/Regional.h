#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QString>
#include <cstdint>
#include <optional>

// Brazilian regional settings, independent of the machine's locale: decimal comma, thousands
// point, dates dd/mm/yyyy, times hh:nn:ss.
//
// Number formatting follows Delphi: a double is first taken to 15 significant digits, then
// rounded to the pattern's decimals half away from zero (so 1.005 with "0.00" gives "1,01").
// Conversion failures throw std::invalid_argument with the Portuguese message the user sees.

namespace regional {
inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandSeparator = u'.';
inline constexpr QChar kDateSeparator = u'/';
inline constexpr QChar kTimeSeparator = u':';
} // namespace regional

// Delphi's FormatFloat for plain numeric patterns: '0' a required digit, '#' an optional digit,
// ',' anywhere in the integer part turns on thousands grouping, '.' the decimal point; any other
// text before or after the digits is copied ("R$ #,##0.00"). "#,0.00", "#,##0.00" and
// "#,###,##0.00" all give "1.234,50" for 1234.5. A value that rounds to zero has no minus sign.
// An empty pattern is the general format (floatToStr / currToStr).
QString formatFloat(const QString& pattern, double value);
// Same patterns on exact money (no 15-digit step: the value is already decimal).
QString formatCurr(const QString& pattern, Currency value);
// Delphi's FloatToStr (general format): up to 15 significant digits, decimal comma, no thousands
// separator, no trailing zeros ("12,5", "150", "0,0001"); exponent form ("1E20", "1,5E-7") outside
// 1E-5 .. 1E15. NaN and infinities as "NAN", "INF", "-INF".
QString floatToStr(double value);
// Money in general format: up to four decimals, no trailing zeros ("12,5").
QString currToStr(Currency value);
// A sale or stock quantity: whole units as "2"; what is sold by weight (byWeight), or any
// quantity with a fraction, in kilograms with three decimals ("0,500", "1,000").
QString quantityText(double value, bool byWeight = false);
// Whether a unit names a product sold by weight ("KG", in any case).
bool soldByWeight(const QString& unit);
// Delphi's Format('%2.2n', [value]): thousands point, two decimals ("1.234,50").
QString formatNumber2n(double value);

// Delphi's StrToFloat: optional blanks around, optional sign, digits with an optional decimal
// comma, optional exponent (E-3). No thousands separators.
// Throws std::invalid_argument("'abc' não é um valor de ponto flutuante válido").
double strToFloat(const QString& text);
bool tryStrToFloat(const QString& text, double* out);
double strToFloatDef(const QString& text, double fallback);
// Exact decimal reading into money (more than four decimals round half up).
// Throws the same message as strToFloat.
Currency strToCurr(const QString& text);
bool tryStrToCurr(const QString& text, Currency* out);
// Decimal integer, optional sign, blanks around ignored, 32-bit range.
// Throws std::invalid_argument("'x' não é um valor inteiro válido").
int strToInt(const QString& text);
bool tryStrToInt(const QString& text, int* out);
int strToIntDef(const QString& text, int fallback);
int64_t strToInt64(const QString& text);
bool tryStrToInt64(const QString& text, int64_t* out);

// Dates as dd/mm/yyyy (also d/m/yy, and d/m for the current year; a two-digit year is taken in
// the current century). Throws std::invalid_argument("'x' não é uma data válida").
TDateTime strToDate(const QString& text);
bool tryStrToDate(const QString& text, TDateTime* out);
// Date followed by an optional time hh:nn[:ss[.zzz]].
// Throws std::invalid_argument("'x' não é uma data e hora válida").
TDateTime strToDateTime(const QString& text);
bool tryStrToDateTime(const QString& text, TDateTime* out);
// Time hh:nn[:ss[.zzz]] as the fraction of a day. Throws "'x' não é um horário válido".
TDateTime strToTime(const QString& text);
bool tryStrToTime(const QString& text, TDateTime* out);

// "dd/mm/yyyy"; the zero date writes "30/12/1899" as Delphi does.
QString dateToStr(TDateTime value);
// "dd/mm/yyyy hh:nn:ss"; the time is left out when it is exactly midnight (Delphi's "c" format).
QString dateTimeToStr(TDateTime value);
// "hh:nn:ss"
QString timeToStr(TDateTime value);
// Delphi's FormatDateTime for the usual tokens: d dd m mm yy yyyy h hh n nn s ss z zzz,
// '/' and ':' as the regional separators, text in quotes copied.
QString formatDateTime(const QString& pattern, TDateTime value);

// The amount-field formatting of the withdrawal and accounts windows: drop every ".", read the
// rest as a number, and write it as "#,##0.00" ("1500" -> "1.500,00", "1.500,00" stays). nullopt
// when the text is not a number (the window then shows its own message).
std::optional<QString> formatarNumero(const QString& text);

// Sets QLocale's default to pt_BR and loads Qt's own Portuguese translations (qtbase_pt_BR) into
// the application, so standard buttons read "Sim", "Não", "Cancelar". Call after the application
// object exists. Returns false when the translation file could not be loaded.
bool installBrazilianLocale();
