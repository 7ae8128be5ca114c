/*
 * Gives typed access to one parsed record. field() looks the column up in the shared header and
 * at() cuts that field out of the single text using the running end offsets. The readers then
 * convert the field: number readers copy it into ASCII bytes for std::from_chars, and integer()
 * falls back to the double reader for whole numbers written with a fraction or exponent. Every
 * failure goes through fail() or RaiseCsv, and neither returns.
 */
#include "CsvRecord.h"

#include "AppError.h"

#include <QVarLengthArray>
#include <charconv>
#include <cmath>

namespace {

// The value as a message shows it: quoted, long ones cut short.
QString Shown(QStringView value)
{
    // A value longer than 40 characters shows its first 40 and then "...", all inside the quotes.
    constexpr qsizetype Most = 40;
    return u'"' + (value.size() > Most ? value.left(Most).toString() + QStringLiteral("...") : value.toString()) + u'"';
}

// Parses the whole of text (spaces around it allowed) with std::from_chars.
template <class T>
std::errc ParseNumber(QStringView text, T& value)
{
    text = text.trimmed();
    QVarLengthArray<char, 64> bytes(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= 0x80)
            return std::errc::invalid_argument;
        bytes[i] = char(text[i].unicode());
    }
    const char* end = bytes.data() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" parses 12 but leaves ptr
    // short of the end and is refused.
    if (ec == std::errc() && ptr != end)
        return std::errc::invalid_argument;
    return ec;
}

}

void RaiseCsv(long number, const QString& file, int line, const QString& problem)
{
    const QString where = file.isEmpty() ? QStringLiteral("Line %1").arg(line)
                                         : QStringLiteral("%1, line %2").arg(file).arg(line);
    Raise(number, where + QStringLiteral(": ") + problem, QStringLiteral("Csv"));
}

CsvRecord::CsvRecord(std::shared_ptr<const CsvHeader> header, int line, QString text, std::vector<qsizetype> ends)
    : m_header(std::move(header))
    , m_line(line)
    , m_text(std::move(text))
    , m_ends(std::move(ends))
{
}

QStringView CsvRecord::at(qsizetype i) const
{
    // ends holds running offsets. Fields "ab", "" and "c" give text "abc" and ends {2, 2, 3}, so
    // field 1 is mid(2, 0), the empty text.
    const qsizetype start = i == 0 ? 0 : m_ends[size_t(i - 1)];
    return QStringView(m_text).mid(start, m_ends[size_t(i)] - start);
}

QStringList CsvRecord::fields() const
{
    QStringList out;
    out.reserve(qsizetype(m_ends.size()));
    for (size_t i = 0; i < m_ends.size(); ++i)
        out.append(at(qsizetype(i)).toString());
    return out;
}

void CsvRecord::fail(const QString& column, const QString& problem) const
{
    RaiseCsv(ErrNo::TypeMismatch, m_header->file, m_line, QStringLiteral("column \"%1\": %2").arg(column, problem));
}

QStringView CsvRecord::field(const QString& column) const
{
    const int i = m_header->columns.indexOf(column);
    if (i < 0)
        RaiseCsv(ErrNo::ItemNotFound, m_header->file, 1, QStringLiteral("there is no column \"%1\"").arg(column));
    return at(i);
}

QString CsvRecord::text(const QString& column) const { return field(column).toString(); }

template <class T>
T CsvRecord::finite(const QString& column) const
{
    const QStringView value = field(column);
    if (value.trimmed().isEmpty())
        fail(column, QStringLiteral("the number is empty"));
    T v = 0;
    const std::errc ec = ParseNumber(value, v);
    if (ec == std::errc::result_out_of_range)
        fail(column, Shown(value) + QStringLiteral(" is out of range"));
    // For floating types from_chars also reads "inf" and "nan"; isfinite turns those away here.
    if (ec != std::errc() || !std::isfinite(v))
        fail(column, Shown(value) + QStringLiteral(" is not a finite number"));
    return v;
}

double CsvRecord::number(const QString& column) const { return finite<double>(column); }

float CsvRecord::single(const QString& column) const { return finite<float>(column); }

qint64 CsvRecord::integer(const QString& column, qint64 min, qint64 max) const
{
    const QStringView value = field(column);
    qint64 v = 0;
    // This path is taken only when the qint64 parse fails. "12.0" stops at the dot, number() gives
    // 12.0, trunc leaves it unchanged and v becomes 12; "12.5" fails the whole-number test.
    if (ParseNumber(value, v) != std::errc()) {
        // A whole number in another spelling ("12.0", "1e3"); number() reports what is wrong.
        const double d = number(column);
        if (d != std::trunc(d))
            fail(column, Shown(value) + QStringLiteral(" is not a whole number"));
        if (d < double(min) || d > double(max))
            fail(column, Shown(value) + QStringLiteral(" is out of range"));
        v = qint64(d);
    }
    // Catches whole numbers written plainly but outside the bounds, such as "3000000000" under the
    // default 32-bit limits.
    if (v < min || v > max)
        fail(column, Shown(value) + QStringLiteral(" is out of range"));
    return v;
}

bool CsvRecord::boolean(const QString& column) const
{
    const QStringView value = field(column);
    const QStringView v = value.trimmed();
    auto is = [&](const char* word) { return v.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    // Only the trimmed text is compared, so " yes " is true.
    if (is("true") || is("yes") || v == u"1" || v == u"-1")
        return true;
    if (is("false") || is("no") || v == u"0")
        return false;
    fail(column, v.isEmpty() ? QStringLiteral("the Yes/No value is empty") : Shown(value) + QStringLiteral(" is not a Yes/No value"));
}
