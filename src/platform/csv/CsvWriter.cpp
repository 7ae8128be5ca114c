#include "CsvWriter.h"

#include "AppError.h"
#include "ReplaceFile.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

const QString Source = QStringLiteral("Csv");

[[noreturn]] void Invalid(const QString& why)
{
    Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument: ") + why, Source);
}

void Quoted(QByteArray& out, const QString& text)
{
    if (text.contains(QChar(0)))
        Invalid(QStringLiteral("a text holds a NUL character"));
    out += '"';
    out += text.toUtf8().replace('"', "\"\"");
    out += '"';
}

// Whole numbers as they are; doubles and singles in the shortest form that reads back as the
// same value of their own type.
template <class T>
void Bare(QByteArray& out, T v)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v))
            Invalid(QStringLiteral("a number is not finite"));
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

void Spelt(QByteArray& out, const QVariant& v)
{
    if (!v.isValid())
        return;
    switch (v.metaType().id()) {
    case QMetaType::QString: Quoted(out, v.toString()); break;
    case QMetaType::Bool: out += v.toBool() ? "True" : "False"; break;
    case QMetaType::Float: Bare(out, v.value<float>()); break;
    case QMetaType::Double: Bare(out, v.toDouble()); break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char: Bare(out, v.toLongLong()); break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: Bare(out, v.toULongLong()); break;
    default:
        Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: a %1 value has no comma-separated form")
                                       .arg(QString::fromLatin1(v.metaType().name())), Source);
    }
}

// A header name stands bare unless it needs quotes to read back as it is; a leading U+FEFF too,
// as the first name would begin the file with a byte order mark that the reader skips.
void Name(QByteArray& out, const QString& name)
{
    const bool bare = name == name.trimmed() && !name.contains(u',') && !name.contains(u'"')
        && !name.contains(u'\r') && !name.contains(u'\n') && !name.startsWith(QChar(0xFEFF));
    if (bare)
        out += name.toUtf8();
    else
        Quoted(out, name);
}

}

CsvWriter::CsvWriter(const QStringList& columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& name = columns[i];
        if (name.isEmpty())
            Invalid(QStringLiteral("column %1 has no name").arg(i + 1));
        if (!m_columns.add(name))
            Invalid(QStringLiteral("the column \"%1\" is named twice").arg(name));
        if (i > 0)
            m_bytes += ", ";
        Name(m_bytes, name);
    }
    if (columns.isEmpty())
        Invalid(QStringLiteral("there are no columns"));
    m_bytes += "\r\n";
}

void CsvWriter::addRecord(const Values& values)
{
    std::vector<const QVariant*> cells(size_t(m_columns.size()), nullptr);
    for (const auto& [name, value] : values) {
        const int i = m_columns.indexOf(name);
        if (i < 0)
            Raise(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection: column \"%1\"").arg(name), Source);
        if (cells[size_t(i)])
            Invalid(QStringLiteral("the column \"%1\" is given twice").arg(name));
        cells[size_t(i)] = &value;
    }
    // A value that fails takes its record back out: the file stays as it was.
    const qsizetype before = m_bytes.size();
    try {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                m_bytes += ',';
            if (cells[i])
                Spelt(m_bytes, *cells[i]);
        }
    } catch (...) {
        m_bytes.truncate(before);
        throw;
    }
    m_bytes += "\r\n";
}

void CsvWriter::save(const QString& path) const
{
    // A link at the name is replaced, never written through: an export's name may lie in a shared folder.
    if (!WriteReplacing(path, m_bytes, nullptr, AtLink::Replace))
        Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(path), Source);
}
