#pragma once
// A small table of texts: rows count from 1, columns from 0. Reaching outside it raises
// error 9, as an array subscript out of range does.
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

class StringTable {
public:
    StringTable() = default;
    // rows 1 to rows, columns 0 to columns - 1, every cell empty.
    StringTable(int rows, int columns);
    // One row per list, as many columns as the longest one; shorter rows are padded with "".
    StringTable(std::initializer_list<QStringList> rows);

    int rowCount() const { return int(cells.size()); }
    int columnCount() const { return columns; }

    QString& operator()(int row, int column);
    const QString& operator()(int row, int column) const;

    QStringList row(int row) const;
    void setRow(int row, const QStringList& values);

    bool operator==(const StringTable& other) const = default;

private:
    void checkRow(int row) const;
    void check(int row, int column) const;

    QList<QStringList> cells; // cells[row - 1][column]
    int columns = 0;
};
