#pragma once
// Date texts. Patterns are written the way the program stores them ("dd mmmm yyyy",
// "MMMM YYYY", "MMM-YY"...): d, m and y in either case, "m" always the month. Texts are made
// and read in the default locale (QLocale()).
#include <QDate>
#include <QString>

// The pattern in Qt's date format notation: runs of d (1 to 4: day, two-digit day, short and
// long weekday name; 5 and 6: the locale's short and long date), m (1 to 4: month number,
// two-digit month number, short and long month name) and y (1 or 2: two-digit year, 3 or
// more: four-digit year). Other characters are literal text; "\x" and "..." quote text.
QString ToQtDateFormat(const QString& pattern);

// The date written with the pattern.
QString FormatDate(const QDate& date, const QString& pattern);

// Reads a date text leniently: month names (full or short, any case) or numbers, separated by
// spaces, "-", "/", "." or ","; weekday names are skipped. A text without a day is the first
// day of its month ("March 2004", "03-2004", "Mar 04"): with a month name, one number is the
// year, and so is the second of two numbers without one. Three numbers follow the locale's
// short date order, or year-month-day when the first has three or four digits. Two-digit
// years 00 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999. Returns an invalid date and
// sets *ok to false when the text is no date.
QDate ReadDate(const QString& text, bool* ok = nullptr);
