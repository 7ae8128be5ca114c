/*
 * Reads a map database through dao and renders selected tables as a flat list of text lines, each
 * section name followed by that table's rows. DumpValue turns one field into text. DumpRows
 * applies it to every row of a query and lets a callback rewrite each cell. DumpMap first reads
 * Fonts, Pictures and Links into lookups, so that later cells holding those keys show content
 * instead.
 */
#pragma once
// The rows of a map file as text, for comparing two files: the values a save makes new each
// time (link, font and picture keys, the Settings row) and those a load makes new (group and
// level keys in tag lists, attachment keys, the folders of extracted copies) are replaced by
// what they stand for.
#include "dao.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>

#include <algorithm>

// Binary fields become the first 12 hex digits of their SHA-1, so equal content gives equal text;
// NULL stays distinct from an empty string.
inline QString DumpValue(const dao::Field& f)
{
    if (f.IsNull())
        return QStringLiteral("NULL");
    if (f.Type() == dao::dbLongBinary)
        return QString::fromLatin1(QCryptographicHash::hash(f.Bytes(), QCryptographicHash::Sha1).toHex().left(12));
    return f.TextOrEmpty();
}

// Each row of a statement as "column=value|..."; columns may be replaced by what a function
// gives for the row.
template <class Replace>
QStringList DumpRows(dao::Database& db, const QString& sql, Replace replace)
{
    QStringList rows;
    auto rs = db.OpenRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList cells;
        for (dao::Field& f : rs->Fields())
            cells << f.Name() + QLatin1Char('=') + replace(f.Name(), DumpValue(f), *rs);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline QStringList DumpMap(const QString& path)
{
    auto db = dao::OpenDatabase(path);
    QHash<QString, QString> fonts, pictures, links;
    const auto same = [](const QString&, const QString& v, dao::Recordset&) { return v; };
    // The first column's value maps to the row's remaining cells.
    for (const QString& row : DumpRows(*db, "SELECT * FROM Fonts ORDER BY rowid", same))
        fonts.insert(row.section('|', 0, 0).section('=', 1), row.section('|', 1));
    {
        auto rs = db->OpenRecordset("SELECT Key, Picture FROM Pictures");
        for (; !rs->Eof(); rs->MoveNext())
            pictures.insert(rs->Fields("Key").Text(), DumpValue(rs->Fields("Picture")));
        rs = db->OpenRecordset("SELECT Key, KeySource, KeyDest FROM Links ORDER BY rowid");
        QHash<QString, int> seen;
        // Links sharing a source and destination are numbered in rowid order, e.g. two links A to
        // B become "A->B#0" and "A->B#1".
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString pair = rs->Fields("KeySource").Text() + "->" + rs->Fields("KeyDest").Text();
            links.insert(rs->Fields("Key").Text(), pair + "#" + QString::number(seen[pair]++));
        }
    }
    const auto keys = [&](const QString& column, const QString& v, dao::Recordset& rs) -> QString {
        if (column == "Font")
            return fonts.value(v, v);
        if (column == "Picture")
            return v.isEmpty() ? v : pictures.value(v, "missing " + v);
        if (column == "Link")
            return links.value(v, "missing " + v);
        if (column == "Tag") {
            // Tag lists are split on '|' and lose only their GROUP= and LEVEL= entries; the rest
            // keep their order.
            QStringList entries = v.split('|');
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [](const QString& e) { return e.startsWith("GROUP=") || e.startsWith("LEVEL="); }),
                          entries.end());
            return entries.join('|');
        }
        return v;
    };
    QStringList out;
    auto sorted = [](QStringList rows) {
        rows.sort();
        return rows;
    };
    out << "Slices" << DumpRows(*db, "SELECT * FROM Slices ORDER BY [Index]", keys);
    // This query has no ORDER BY, so the rows are sorted to make the output independent of storage
    // order.
    out << "Nodes" << sorted(DumpRows(*db, "SELECT * FROM Nodes", keys));
    out << "Links"
        << sorted(DumpRows(*db, "SELECT * FROM Links", [&](const QString& column, const QString& v, dao::Recordset& rs) {
               // A link's own Key becomes its numbered pair; an unknown key gives an empty string.
               return column == "Key" ? links.value(v) : keys(column, v, rs);
           }));
    out << "LinkPoints" << sorted(DumpRows(*db, "SELECT * FROM LinkPoints", keys));
    out << "Groups" << DumpRows(*db, "SELECT * FROM Groups ORDER BY rowid", same);
    out << "Levels" << DumpRows(*db, "SELECT * FROM Levels ORDER BY rowid", same);
    out << "Hyperlinks" << sorted(DumpRows(*db, "SELECT * FROM Hyperlinks", same));
    out << "Attachments"
        << sorted(DumpRows(*db, "SELECT NodeKey, Filename, Embed, Data FROM Attachments",
                           [](const QString& column, const QString& v, dao::Recordset& rs) {
                               // Only embedded attachments lose their folder, e.g. "a/b/x.png"
                               // becomes "x.png"; other filenames keep the full path.
                               return column == "Filename" && rs.Fields("Embed").Bool() ? v.section('/', -1) : v;
                           }));
    // Only the looked-up contents are listed, sorted, without their keys.
    out << "Fonts" << sorted(fonts.values());
    out << "Pictures" << sorted(pictures.values());
    return out;
}
