#pragma once
// Small hand-made map files for the tests of loading and saving.
#include "AppError.h"
#include "CanvasModel.h"
#include "dao.h"
#include "mapschema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

// Adds a row with the columns given.
inline void InsertRow(dao::Database& db, const QString& table, const QVariantMap& values)
{
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << QStringLiteral("[%1]").arg(it.key());
        marks << QStringLiteral("?");
        params << it.value();
    }
    db.Execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")), params);
}

// A node row as a save writes it for a plain node, with the key as its text.
inline QVariantMap NodeRow(const QString& key, int slice, int zOrder)
{
    return {{"Key", key},         {"Top", 100},        {"Left", 200},       {"Height", 500},     {"Width", 800},
            {"Shape", 1},         {"ShapeOrientation", 0}, {"DrawStyle", 0}, {"DrawWidth", 1},   {"xTextMargin", 0},
            {"yTextMargin", 0},   {"TextPos", 7},      {"Shadow", 0},       {"PicturePos", 7},   {"Slice", slice},
            {"Description", key}, {"Font", ""},        {"BorderColor", 0},  {"FillColor", 16777215}, {"ForeColor", 0},
            {"Hidden", false},    {"Selectable", true}, {"Picture", ""},    {"Tag", ""},         {"Group", ""},
            {"Level", ""},        {"Marked", false},   {"AutoSize", 0},     {"Event", ""},       {"Transparent", false},
            {"zOrder", zOrder},   {"Alignment", 7}};
}

inline QVariantMap LinkRow(const QString& key, const QString& from, const QString& to, int slice, int zOrder)
{
    return {{"Key", key},         {"KeySource", from},   {"KeyDest", to},     {"Style", 0},        {"ArrowSource", 0},
            {"ArrowDest", 5},     {"ArrowMiddle", 0},    {"ArrowSizeSource", 1}, {"ArrowSizeDest", 1}, {"ArrowSizeMiddle", 1},
            {"DrawStyle", 0},     {"DrawWidth", 1},      {"JumpStyle", 0},    {"Slice", slice},    {"Text", key},
            {"Font", ""},         {"ForeColor", 0},      {"LineColor", 0},    {"Hidden", false},   {"Selectable", true},
            {"Rigid", false},     {"Oriented", false},   {"Marked", false},   {"Zorder", zOrder}};
}

inline QVariantMap SliceRow(int index, const QString& text)
{
    return {{"Index", index},      {"Text", text},       {"BackColor", 16777215}, {"Picture", ""}, {"GridLines", false},
            {"Timeline", 0},       {"IncMissing", false}, {"xZoom", 100},      {"yZoom", 100}};
}

// A map as a hand would make it: the map's tables with every column able to hold NULL, the
// default groups and levels, and two slices: "One" holds nodes A (at the back) and B with the
// link AB from A to B between them, drawn through (10,10), (20,20), (30,30), (40,40); "Two"
// holds node C. A and AB use the font Arial 10 bold.
inline void MakeHandMadeMap(const QString& path)
{
    auto db = dao::CreateDatabase(path);
    db->ExecuteScript("BEGIN;\n"
                      + MapSchemaScript().replace(QStringLiteral(" NOT NULL DEFAULT ''"), QString()).replace(" NOT NULL DEFAULT 0", "")
                      + "\nCOMMIT;");
    dao::Transaction tx(*db);
    InsertRow(*db, "Slices", SliceRow(0, "One"));
    InsertRow(*db, "Slices", SliceRow(1, "Two"));
    QVariantMap a = NodeRow("A", 0, 0);
    a["Font"] = "F1";
    InsertRow(*db, "Nodes", a);
    InsertRow(*db, "Nodes", NodeRow("B", 0, 2));
    InsertRow(*db, "Nodes", NodeRow("C", 1, 0));
    QVariantMap ab = LinkRow("AB", "A", "B", 0, 1);
    ab["Font"] = "F1";
    InsertRow(*db, "Links", ab);
    for (int i = 0; i < 4; ++i)
        InsertRow(*db, "LinkPoints", {{"Index", i}, {"Link", "AB"}, {"X", 10 * (i + 1)}, {"Y", 10 * (i + 1)}});
    InsertRow(*db, "Fonts", {{"Key", "F1"}, {"Name", "Arial"}, {"Size", 10}, {"Bold", true}, {"Italic", false},
                             {"Underline", false}, {"Strike", false}});
    tx.Commit();
    db->Close();
}

// Runs statements separated by ";" on the file.
inline void ExecuteOn(const QString& path, const QString& statements)
{
    auto db = dao::OpenDatabase(path);
    dao::Transaction tx(*db);
    for (const QString& s : statements.split(';', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            db->Execute(s);
    tx.Commit();
    db->Close();
}

// The texts of a canvas's nodes and links, from the back to the front.
inline QStringList DrawnTexts(CanvasModel& c)
{
    QStringList out;
    for (CanvasItem* item : c.drawingOrder())
        out << (item->isNode() ? item->asNode()->Description() : item->asLink()->Text());
    return out;
}

inline QByteArray FileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}
