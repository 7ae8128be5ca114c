#pragma once
// One record of a comma-separated file: its fields by column name (without regard to case) and
// the line it starts on. The typed readers raise an AppError naming the file, the line, the
// column and the problem: ItemNotFound for a column the header lacks, TypeMismatch for a value
// that is empty, not a number, not finite, out of range or not a Yes/No value.
#include "ColumnNames.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <memory>
#include <vector>

// Raises number with the description "<file>, line <line>: <problem>" ("Line <line>: ..." without
// a file name).
[[noreturn]] void RaiseCsv(long number, const QString& file, int line, const QString& problem);

struct CsvHeader {
    QString file;
    ColumnNames columns;
};

class CsvRecord {
public:
    // text holds the fields one after another, ends where each of them ends.
    CsvRecord(std::shared_ptr<const CsvHeader> header, int line, QString text, std::vector<qsizetype> ends);

    int line() const { return m_line; }
    // Every field, in header order.
    QStringList fields() const;

    // The field as written, quotes removed; an empty field gives the empty text.
    QString text(const QString& column) const;
    // A number in the C locale ("-12", "0.5", "1e+20"), spaces around it allowed.
    double number(const QString& column) const;
    // Read as a single directly, so the shortest form written for a single gives it back exactly.
    float single(const QString& column) const;
    // A whole number within [min, max] (a 32-bit value unless given); "12.0" reads as 12.
    qint64 integer(const QString& column, qint64 min = std::numeric_limits<qint32>::min(),
                   qint64 max = std::numeric_limits<qint32>::max()) const;
    // True, Yes, 1 or -1 and False, No or 0, in any letter case.
    bool boolean(const QString& column) const;

private:
    QStringView field(const QString& column) const;
    QStringView at(qsizetype i) const;
    template <class T>
    T finite(const QString& column) const;
    [[noreturn]] void fail(const QString& column, const QString& problem) const;

    std::shared_ptr<const CsvHeader> m_header;
    int m_line;
    QString m_text; // one string for all fields: a record costs two allocations, not one per field
    std::vector<qsizetype> m_ends;
};
