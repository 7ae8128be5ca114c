/*
 * Converts stored date patterns to Qt's notation and reads typed dates. ToQtDateFormat scans the
 * pattern once: runs of d, m and y become Qt tokens, and everything else gathers into literal text
 * that QuoteLiteral protects. ReadDate splits the text into numbers and at most one month name. It
 * then picks day, month and year from how many numbers there are and how many digits each has.
 */
#include "dates.h"

#include <QLocale>
#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>

namespace {
// Any letter could be taken by Qt as a format token, and a lone quote would open a literal, so
// either one forces quoting.
bool NeedsQuotes(const QString& text)
{
    for (QChar c : text)
        if (c.isLetter() || c == QLatin1Char('\''))
            return true;
    return false;
}

// Literal text for a Qt date format: letters and quotes inside single quotes.
QString QuoteLiteral(const QString& text)
{
    if (!NeedsQuotes(text))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString DayToken(int run)
{
    // Runs of 5 and more stand for whole locale dates, not day tokens: 5 gives the short format, 6
    // or more the long one.
    switch (run) {
    case 1: return QStringLiteral("d");
    case 2: return QStringLiteral("dd");
    case 3: return QStringLiteral("ddd");
    case 4: return QStringLiteral("dddd");
    case 5: return QLocale().dateFormat(QLocale::ShortFormat);
    default: return QLocale().dateFormat(QLocale::LongFormat);
    }
}

QString MonthToken(int run)
{
    static const char* const tokens[] = {"M", "MM", "MMM", "MMMM"};
    // Runs longer than 4 clamp to MMMM; run is at least 1 because it counts matched characters.
    return QString::fromLatin1(tokens[qMin(run, 4) - 1]);
}

QString YearToken(int run) { return run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); }

// Names compared the way a user may type them: without case and without abbreviation dots.
QString Folded(QString name)
{
    // Locale short names may carry a dot, which a typed word, cut at the first non-letter, never
    // has.
    name.remove(QLatin1Char('.'));
    return name.toLower();
}

// Where a word stands (from 1) among count names of the default locale, in their long and
// short forms; 0 when it is none of them.
using NameOf = QString (QLocale::*)(int, QLocale::FormatType) const;
int NameIndex(const QString& word, int count, NameOf name, NameOf standalone)
{
    QLocale locale;
    for (int i = 1; i <= count; ++i)
        for (QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat})
            if (word == Folded((locale.*name)(i, f)) || word == Folded((locale.*standalone)(i, f)))
                return i;
    return 0;
}

int MonthOfWord(const QString& word)
{
    return NameIndex(word, 12, &QLocale::monthName, &QLocale::standaloneMonthName);
}

bool IsWeekdayWord(const QString& word)
{
    return NameIndex(word, 7, &QLocale::dayName, &QLocale::standaloneDayName) != 0;
}

// digits counts the characters typed, so "04" is a two-digit year although its value is 4; three
// or more digits mean the year is written out.
struct Number {
    int value = 0;
    int digits = 0;
    bool fullYear() const { return digits >= 3; }
};

int Year(const Number& n)
{
    if (n.fullYear())
        return n.value;
    // Two-digit years pivot at 30: 29 gives 2029, 30 gives 1930, and "04" gives 2004.
    return n.value < 30 ? 2000 + n.value : 1900 + n.value;
}

bool IsSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.')
        || c == QLatin1Char(',');
}

// Where day, month and year stand in the locale's short date: a permutation of "dMy".
QString ShortDateOrder()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QList<QPair<qsizetype, QChar>> found;
    for (QChar c : {QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('y')}) {
        qsizetype at = format.indexOf(c);
        if (at < 0)
            return QStringLiteral("Mdy");
        found.append({at, c});
    }
    // Sorting by position gives the order: "dd/MM/yyyy" finds d at 0, M at 3 and y at 6, and
    // returns "dMy".
    std::sort(found.begin(), found.end());
    return QString(found[0].second) + found[1].second + found[2].second;
}

QDate Made(int year, int month, int day, bool* ok)
{
    // Years outside 100 to 9999 are refused, so a written-out year such as "045" (value 45) gives
    // no date; QDate rejects an impossible month or day.
    QDate d = (year >= 100 && year <= 9999) ? QDate(year, month, day) : QDate();
    if (ok)
        *ok = d.isValid();
    return d;
}

QDate NoDate(bool* ok)
{
    if (ok)
        *ok = false;
    return {};
}
}

QString ToQtDateFormat(const QString& pattern)
{
    QString out;
    QString literal;
    // Emits the gathered literal before each token, so literals and tokens keep their order; an
    // empty literal adds nothing.
    auto flush = [&] {
        out += QuoteLiteral(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) {
            int run = 0;
            // The run is counted without regard to case: "MMM-YY" gives a month run of 3 and a
            // year run of 2, so the result is "MMM-yy".
            while (i < pattern.size() && pattern[i].toLower() == lower) {
                ++run;
                ++i;
            }
            flush();
            out += lower == QLatin1Char('d') ? DayToken(run) : lower == QLatin1Char('m') ? MonthToken(run) : YearToken(run);
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            literal += pattern[i + 1];
            i += 2;
        } else if (c == QLatin1Char('"')) {
            // An unclosed quote runs to the end of the pattern; i then lands past the end and the
            // loop stops.
            qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                end = pattern.size();
            literal += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            literal += c;
            ++i;
        }
    }
    flush();
    return out;
}

QString FormatDate(const QDate& date, const QString& pattern)
{
    if (!date.isValid())
        return {};
    return QLocale().toString(date, ToQtDateFormat(pattern));
}

QDate ReadDate(const QString& text, bool* ok)
{
    QList<Number> numbers;
    int month = 0;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size();) {
        const QChar c = t[i];
        if (IsSeparator(c)) {
            ++i;
        } else if (c.isDigit()) {
            Number n;
            while (i < t.size() && t[i].isDigit()) {
                if (++n.digits > 4)
                    return NoDate(ok);
                n.value = n.value * 10 + t[i].digitValue();
                ++i;
            }
            numbers.append(n);
        } else if (c.isLetter()) {
            qsizetype start = i;
            while (i < t.size() && t[i].isLetter())
                ++i;
            const QString word = Folded(t.mid(start, i - start));
            if (IsWeekdayWord(word))
                continue;
            const int m = MonthOfWord(word);
            if (m == 0 || month != 0)
                return NoDate(ok);
            month = m;
        } else {
            return NoDate(ok);
        }
    }

    if (month != 0) {
        if (numbers.size() == 1)
            return Made(Year(numbers[0]), month, 1, ok);
        if (numbers.size() == 2) {
            const Number& a = numbers[0];
            const Number& b = numbers[1];
            // With a month name, the first number is the year when it is written out, or when it
            // is above 31 and the second is not written out. So "5 March 2004" gives day 5, while
            // "45 Mar 3" gives 3 March 1945.
            if (a.fullYear() || (a.value > 31 && !b.fullYear()))
                return Made(Year(a), month, b.value, ok);
            return Made(Year(b), month, a.value, ok);
        }
        return NoDate(ok);
    }
    if (numbers.size() == 2) {
        const Number& a = numbers[0];
        const Number& b = numbers[1];
        if (a.fullYear())
            return Made(a.value, b.value, 1, ok);
        // Without a month name, two numbers are month and year: "03-2004" gives 1 March 2004, and
        // "2004-03" gives the same through the branch above.
        return Made(Year(b), a.value, 1, ok);
    }
    if (numbers.size() == 3) {
        if (numbers[0].fullYear())
            return Made(numbers[0].value, numbers[1].value, numbers[2].value, ok);
        const QString order = ShortDateOrder();
        int day = numbers[order.indexOf(QLatin1Char('d'))].value;
        int mon = numbers[order.indexOf(QLatin1Char('M'))].value;
        const int year = Year(numbers[order.indexOf(QLatin1Char('y'))]);
        // When the locale order puts a value above 12 in the month slot and the day fits as a
        // month, the two swap: in month-day-year order "25/12/04" becomes 25 December 2004.
        if (mon > 12 && day <= 12)
            std::swap(day, mon);
        return Made(year, mon, day, ok);
    }
    return NoDate(ok);
}
