#pragma once
// The default groups or levels held by the blank map of the application folder, as one text:
// rows in stored order, "Name*" for a Selected row, levels with ":colour" in hexadecimal.
#include "blankmap.h"
#include "dao.h"

#include <QStringList>

inline QString BlankMapRows(const QString& table)
{
    const bool levels = table == QLatin1String("Levels");
    QStringList out;
    ForEachBlankMapRow(table, [&](dao::Recordset& rs) {
        QString row = rs.Fields(levels ? "Level" : "Group").Text();
        if (rs.Fields("Selected").Bool())
            row += QLatin1Char('*');
        if (levels)
            row += QLatin1Char(':') + QString::number(rs.Fields("Colour").Long(), 16);
        out << row;
    });
    return out.join(QLatin1Char(','));
}
