/*
 * Keeps the table as a list of rows that all hold columnCount() texts: both constructors build it
 * that way, and setRow keeps it so by refusing a list of any other length. Each accessor checks
 * its subscript through checkRow or check before turning the 1-based row into the list's 0-based
 * index.
 */
#include "StringTable.h"

#include "AppError.h"

#include <algorithm>

// A negative column count becomes 0, so the rows are still made but have no cells.
StringTable::StringTable(int rows, int columnTotal) : columns(qMax(columnTotal, 0))
{
    for (int r = 0; r < rows; ++r)
        cells.append(QStringList(columns, QString()));
}

StringTable::StringTable(std::initializer_list<QStringList> rows)
{
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    // The rows are taken by copy so that each can be padded; {"a"} and {"b","c"} give two columns,
    // the first row becoming {"a", ""}.
    for (QStringList r : rows) {
        while (r.size() < columns)
            r.append(QString());
        cells.append(r);
    }
}

namespace {
[[noreturn]] void OutOfRange() { Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range")); }
}

void StringTable::checkRow(int row) const
{
    if (row < 1 || row > rowCount())
        OutOfRange();
}

void StringTable::check(int row, int column) const
{
    checkRow(row);
    if (column < 0 || column >= columns)
        OutOfRange();
}

QString& StringTable::operator()(int row, int column)
{
    check(row, column);
    return cells[row - 1][column];
}

const QString& StringTable::operator()(int row, int column) const
{
    check(row, column);
    return cells[row - 1][column];
}

QStringList StringTable::row(int row) const
{
    checkRow(row);
    return cells[row - 1];
}

void StringTable::setRow(int row, const QStringList& values)
{
    checkRow(row);
    if (values.size() != columns)
        OutOfRange();
    cells[row - 1] = values;
}
