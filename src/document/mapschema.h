#pragma once
// The map file's tables, from the one schema script that also builds the blank map template.tpl.
#include <QList>
#include <QString>
#include <QStringList>

// The stamps schema.sql gives every map file: PRAGMA application_id ("QMAP") and the layout's
// version in PRAGMA user_version. A file without the first is another program's database; one
// with a higher version comes from a newer program.
constexpr qint64 MapApplicationId = 0x514D4150;
constexpr qint64 MapFormatVersion = 1;

// Positions, sizes and widths are single-precision columns: what a save writes and a load reads
// is rounded so, and a map saved, loaded and saved again keeps the same values.
inline double Single(double v) { return double(float(v)); }

// The script: every table of a map with its columns in order, the file's stamps, and the default
// groups and levels.
QString MapSchemaScript();
// Every table of a map, in the script's order, with its columns in order.
struct MapTable {
    QString name;
    QStringList columns;
};
const QList<MapTable>& MapTables();
// Makes a blank map at path, which must not exist yet.
void CreateBlankMap(const QString& path);
