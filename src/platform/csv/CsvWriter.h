#pragma once
// Writes a comma-separated file in one fixed spelling: the header names joined by ", ", the
// fields of a record by ",", every line ended by CR LF, UTF-8 without a byte order mark. A field
// is spelt by the type of its value: texts always in double quotes with quotes doubled and line
// breaks kept; whole numbers bare; doubles and singles bare in the C locale, in the shortest form
// that reads back as the same value of their own type; booleans True or False; a column the
// record does not give (or an invalid QVariant) stays empty. CsvTable reads all of it back.
#include "ColumnNames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

class CsvWriter {
public:
    using Values = QList<std::pair<QString, QVariant>>;

    // Raises InvalidProcedureCall for an empty name, a name given twice (without regard to case)
    // or one holding a NUL.
    explicit CsvWriter(const QStringList& columns);

    const QStringList& columns() const { return m_columns.names(); }

    // One record, its values by column name without regard to case. Raises ItemNotFound for a
    // name the header lacks, InvalidProcedureCall for a column given twice, a NUL in a text or a
    // number that is not finite, TypeMismatch for a value of any other type.
    void addRecord(const Values& values);

    // The header line and every record so far.
    const QByteArray& bytes() const { return m_bytes; }
    // Writes bytes() in place of path, replacing a symbolic link there instead of writing through
    // it; raises PathFileAccess naming the path when it cannot.
    void save(const QString& path) const;

private:
    ColumnNames m_columns;
    QByteArray m_bytes;
};
