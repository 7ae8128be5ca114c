#pragma once
// A comma-separated file as read: the header line names the columns, every further line (or
// quoted run of lines) is one record with one field per column. Columns are found by name
// without regard to case. Reading takes RFC 4180 files and more: LF or CR as well as CR LF, a
// UTF-8 byte order mark, bytes that are not UTF-8 read as Windows-1252, spaces around a quoted
// field, blank lines at the end. Anything else wrong raises ExternalFormat naming the file, the
// line and the problem; nothing is half read.
#include "CsvRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CsvTable {
public:
    // fileName only names the file in messages.
    static CsvTable Parse(const QByteArray& bytes, const QString& fileName = {});
    // An exchange file larger than this is refused unread: no slice comes near it.
    static constexpr qint64 MaxFileBytes = qint64(256) << 20;
    // Raises FileNotFound or PathFileAccess when the file cannot be read, is no regular file (a
    // named pipe or a device is refused at once) or is larger than MaxFileBytes.
    static CsvTable ReadFile(const QString& path);

    // Names as the header gives them (unquoted names without the spaces around them).
    const QStringList& columns() const { return m_header->columns.names(); }
    // Index of a column by name without regard to case, -1 when there is none.
    int columnIndex(const QString& name) const { return m_header->columns.indexOf(name); }
    const std::vector<CsvRecord>& records() const { return m_records; }

private:
    CsvTable() = default;
    std::shared_ptr<const CsvHeader> m_header;
    std::vector<CsvRecord> m_records;
};
