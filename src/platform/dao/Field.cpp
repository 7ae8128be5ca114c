/*
 * Reads and writes the value of one column of a recordset's current row. A read takes the value
 * straight from the SQLite statement when the row has no pending or edited value and the stored
 * class already fits. Otherwise it falls back to current(), which gives the recordset's override
 * or a copy of the column. It then converts by the index of the detail::Value alternative: 0 NULL,
 * 1 integer, 2 double, 3 text, 4 bytes. Writes go through setStored into the recordset's pending
 * values, which Update writes later.
 */
#include "Field.h"

#include "AppError.h"
#include "Recordset.h"

#include <QLocale>

#include <sqlite3.h>

#include <cmath>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.Field";

// A text read as a number the way the program's conversions read one: blanks around it allowed.
double NumberOf(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        detail::RaiseError(Err::TypeMismatch, kSource);
    return d;
}
}

Recordset& Field::owner(const char* source) const
{
    // A field of a table definition has no recordset, so any read or write of its value raises
    // here.
    if (!rs_)
        detail::RaiseError(Err::InvalidOperation, source);
    return *rs_;
}

detail::Value Field::current() const
{
    Recordset& rs = owner(kSource);
    if (const detail::Value* v = rs.overridden(index_))
        return *v;
    return detail::ColumnValue(rs.row(kSource), column_);
}

QVariant Field::Value() const { return detail::ToVariant(current(), type_); }

sqlite3_value* Field::stored(int& kind) const
{
    Recordset& rs = owner(kSource);
    if (rs.overridden(index_))
        return nullptr;
    // One call into the statement; the value is read on this thread only.
    sqlite3_value* v = sqlite3_column_value(rs.row(kSource), column_);
    // kind is written only when a statement value is returned; callers start it at 0.
    kind = sqlite3_value_type(v);
    return v;
}

sqlite3_value* Field::plain(int storage) const
{
    int kind = 0;
    sqlite3_value* v = stored(kind);
    // An overridden value returns nullptr, so this raises only for a NULL read from the statement.
    // An overridden NULL raises later, in the conversion from current().
    if (v && kind == SQLITE_NULL)
        detail::RaiseError(Err::InvalidUseOfNull, kSource);
    // A value of another class, such as an integer read by Text, gives nullptr, and the caller
    // converts it from current().
    return kind == storage ? v : nullptr;
}

bool Field::IsNull() const
{
    int kind = 0;
    if (stored(kind))
        return kind == SQLITE_NULL;
    // An overridden value is NULL when it holds the first alternative, for example a field not set
    // on a row being added.
    return current().index() == 0;
}

namespace {
QString TextOf(detail::Value v, int type)
{
    switch (v.index()) {
    case 1: {
        const qint64 n = std::get<qint64>(v);
        // Only a Yes/No field turns the number into text as True or False, and any nonzero reads
        // True.
        if (type == dbBoolean)
            return n ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(n);
    }
    // The shortest text that reads back as the same double: 0.1 gives "0.1".
    case 2: return QString::number(std::get<double>(v), 'g', QLocale::FloatingPointShortest);
    case 3: return std::get<QString>(std::move(v));
    // Bytes are decoded as UTF-8.
    case 4: return QString::fromUtf8(std::get<QByteArray>(v));
    default: detail::RaiseError(Err::InvalidUseOfNull, kSource);
    }
}

// The byte count keeps the full length of the text, including any zero bytes in it.
QString TextOf(sqlite3_value* v) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)); }
}

QString Field::Text() const
{
    if (sqlite3_value* v = plain(SQLITE_TEXT))
        return TextOf(v);
    return TextOf(current(), type_);
}

QString Field::TextOrEmpty() const
{
    int kind = 0;
    // NULL reads as the empty text whether it comes from the statement or from an override.
    if (sqlite3_value* v = stored(kind)) {
        if (kind == SQLITE_TEXT)
            return TextOf(v);
        if (kind == SQLITE_NULL)
            return QString(QLatin1String(""));
    }
    detail::Value v = current();
    return v.index() == 0 ? QString(QLatin1String("")) : TextOf(std::move(v), type_);
}

qint64 Field::Long() const
{
    if (sqlite3_value* v = plain(SQLITE_INTEGER))
        return sqlite3_value_int64(v);
    detail::Value v = current();
    double d = 0;
    switch (v.index()) {
    case 1: return std::get<qint64>(v);
    case 2: d = std::get<double>(v); break;
    case 3: {
        bool ok = false;
        // Text tries a whole number first, so "9007199254740993" keeps every digit; only text like
        // "2.5" goes through double.
        const qint64 n = std::get<QString>(v).trimmed().toLongLong(&ok);
        if (ok)
            return n;
        d = NumberOf(std::get<QString>(v));
        break;
    }
    case 4: detail::RaiseError(Err::TypeMismatch, kSource);
    default: detail::RaiseError(Err::InvalidUseOfNull, kSource);
    }
    // Whole numbers from fractions round half to even, as the program's conversions do.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        detail::RaiseError(Err::TypeMismatch, kSource);
    // The 9.2e18 limit stays inside the qint64 range, so this cast cannot overflow. With the
    // default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(d));
}

double Field::Double() const
{
    if (sqlite3_value* v = plain(SQLITE_FLOAT))
        return sqlite3_value_double(v);
    detail::Value v = current();
    switch (v.index()) {
    // Integers beyond 2^53 lose precision as doubles.
    case 1: return double(std::get<qint64>(v));
    case 2: return std::get<double>(v);
    case 3: return NumberOf(std::get<QString>(v));
    case 4: detail::RaiseError(Err::TypeMismatch, kSource);
    default: detail::RaiseError(Err::InvalidUseOfNull, kSource);
    }
}

bool Field::Bool() const
{
    if (sqlite3_value* v = plain(SQLITE_INTEGER))
        return sqlite3_value_int64(v) != 0;
    detail::Value v = current();
    switch (v.index()) {
    case 1: return std::get<qint64>(v) != 0;
    case 2: return std::get<double>(v) != 0.0;
    case 3: {
        // "True" and "False" match in any case, blanks trimmed; any other text is read as a
        // number, so "0" is false and "abc" raises TypeMismatch.
        const QString t = std::get<QString>(v).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return NumberOf(t) != 0.0;
    }
    case 4: detail::RaiseError(Err::TypeMismatch, kSource);
    default: detail::RaiseError(Err::InvalidUseOfNull, kSource);
    }
}

QByteArray Field::Bytes() const
{
    detail::Value v = current();
    switch (v.index()) {
    // NULL gives no bytes and text gives its UTF-8 bytes; numbers raise TypeMismatch.
    case 0: return {};
    case 3: return std::get<QString>(v).toUtf8();
    case 4: return std::get<QByteArray>(std::move(v));
    default: detail::RaiseError(Err::TypeMismatch, kSource);
    }
}

void Field::setStored(detail::Value v) { owner(kSource).setPending(index_, std::move(v)); }

void Field::AppendChunk(const QByteArray& bytes)
{
    Recordset& rs = owner(kSource);
    if (rs.mode_ == Recordset::Mode::None)
        detail::RaiseError(Err::UpdateWithoutEdit, kSource);
    // Reads the whole current value, pending bytes included, and stores the joined result as
    // pending, so each call copies everything gathered so far.
    QByteArray whole = Bytes();
    whole.append(bytes);
    setStored(detail::Value(std::move(whole)));
}

QByteArray Field::GetChunk(qint64 offset, qint64 length) const
{
    if (offset < 0 || length < 0)
        detail::RaiseError(ErrNo::InvalidProcedureCall, kSource);
    // mid clips at the end: for a 10-byte value, offset 8 and length 5 give 2 bytes, and an offset
    // past the end gives none.
    return Bytes().mid(offset, length);
}

qint64 Field::FieldSize() const
{
    const detail::Value v = current();
    switch (v.index()) {
    // Text counts UTF-16 code units, not UTF-8 bytes.
    case 3: return std::get<QString>(v).size();
    case 4: return std::get<QByteArray>(v).size();
    default: return 0;
    }
}

} // namespace dao
