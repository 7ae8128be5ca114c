/*
 * Sorts a table's rows in memory by a date column and writes them back. Rows are read once and
 * split into dated and undated lists. The dated list is stable-sorted by the parsed date, and both
 * lists are written back from row 1, dated first.
 */
#include "datesort.h"

#include "dates.h"
#include "errnumbers.h"

#include <algorithm>

namespace {
struct Keyed {
    QDate date;
    QStringList values;
};
}

void Sort2DArray(StringTable& table, int dateColumn)
{
    PassUp("Sort2DArray", [&] {
        if (dateColumn < 0 || dateColumn >= table.columnCount())
            Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        QList<Keyed> dated;
        QList<QStringList> undated;
        for (int r = 1; r <= table.rowCount(); ++r) {
            QStringList values = table.row(r);
            // A row is left unsorted only when its column 0 is empty, whatever dateColumn holds.
            if (values.isEmpty() || values.front().isEmpty()) {
                undated.append(values);
                continue;
            }
            for (const QString& v : values)
                if (v.size() > SortValueLimit)
                    Raise(ErrNo::FieldTooSmall, QStringLiteral("The value in row %1 is longer than %2 characters.")
                                             .arg(r)
                                             .arg(SortValueLimit));
            bool ok = false;
            // Every check raises before the first setRow, which is why a failure leaves the table
            // as it was.
            QDate date = ReadDate(values[dateColumn], &ok);
            if (!ok)
                Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is not a date.").arg(values[dateColumn]));
            dated.append({date, values});
        }
        std::stable_sort(dated.begin(), dated.end(), [](const Keyed& a, const Keyed& b) { return a.date < b.date; });
        int r = 1;
        for (const Keyed& k : dated)
            table.setRow(r++, k.values);
        for (const QStringList& values : undated)
            table.setRow(r++, values);
    });
}
