#pragma once
// Fixtures of the comma-separated exchange tests: a slice with every kind of value that is easy
// to lose, exchange files written cell by cell, and a summary of a slice that two windows can
// compare (group and level entries by name, keys left out).
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "keys.h"
#include "tags.h"
#include "vocabulary.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

// The words the export's question and the message boxes use.
inline void SetExchangeWords()
{
    sTitle = QStringLiteral("Quillmere");
    sMapWord = QStringLiteral("Map");
}

// The columns of an exchange file, in the order the export writes them.
inline const QStringList& ExchangeColumns()
{
    static const QStringList columns = {
        "Type", "Key", "Top", "Left", "Height", "Width", "Shape", "ShapeOrientation", "DrawStyle", "DrawWidth",
        "xTextMargin", "yTextMargin", "TextPos", "Shadow", "PicturePos", "Slice", "Description", "Font",
        "BorderColor", "FillColor", "ForeColor", "Hidden", "Selectable", "Picture", "Tag", "Group", "Level",
        "Marked", "AutoSize", "Event", "Transparent", "zOrder", "Alignment", "KeySource", "KeyDest", "Style",
        "ArrowSource", "ArrowDest", "ArrowMiddle", "ArrowSizeSource", "ArrowSizeDest", "ArrowSizeMiddle",
        "JumpStyle", "Text", "LineColor", "Rigid", "Oriented"};
    return columns;
}

using Cells = QMap<QString, QString>;

// The cells of a plain node record, as the export spells them.
inline Cells NodeCells(const QString& key, const QString& text)
{
    return {{"Type", "Node"}, {"Key", key}, {"Top", "300"}, {"Left", "600"}, {"Height", "500"}, {"Width", "1200"},
            {"Shape", "1"}, {"ShapeOrientation", "0"}, {"DrawStyle", "0"}, {"DrawWidth", "1"}, {"xTextMargin", "0"},
            {"yTextMargin", "0"}, {"TextPos", "7"}, {"Shadow", "0"}, {"PicturePos", "7"}, {"Slice", "0"},
            {"Description", '"' + text + '"'}, {"Font", "\"\""}, {"BorderColor", "0"}, {"FillColor", "16777215"},
            {"ForeColor", "0"}, {"Hidden", "False"}, {"Selectable", "True"}, {"Picture", "\"\""}, {"Tag", "\"\""},
            {"Group", "\"\""}, {"Level", "\"\""}, {"Marked", "False"}, {"AutoSize", "0"}, {"Event", "\"\""},
            {"Transparent", "False"}, {"zOrder", "0"}, {"Alignment", "7"}};
}

inline Cells LinkCells(const QString& from, const QString& to, const QString& text)
{
    return {{"Type", "Link"}, {"Key", "\"L" + from + to + '"'}, {"KeySource", from}, {"KeyDest", to}, {"Style", "0"},
            {"ArrowSource", "0"}, {"ArrowDest", "5"}, {"ArrowMiddle", "0"}, {"ArrowSizeSource", "1"},
            {"ArrowSizeDest", "1"}, {"ArrowSizeMiddle", "1"}, {"DrawStyle", "0"}, {"DrawWidth", "1"},
            {"JumpStyle", "0"}, {"Slice", "0"}, {"Text", '"' + text + '"'}, {"Font", "\"\""}, {"ForeColor", "0"},
            {"LineColor", "0"}, {"Hidden", "False"}, {"Selectable", "True"}, {"Rigid", "False"},
            {"Oriented", "True"}, {"Marked", "False"}, {"zOrder", "1"}};
}

// A file of the records, cells written as given (a cell a record lacks stays empty), lines ended
// by CR LF, the header names joined by ", ".
inline QByteArray ExchangeText(const QList<Cells>& records, const QStringList& columns = ExchangeColumns(),
                               const QString& headerSeparator = ", ")
{
    QString text = columns.join(headerSeparator) + "\r\n";
    for (const Cells& r : records) {
        QStringList cells;
        for (const QString& c : columns)
            cells << r.value(c);
        text += cells.join(',') + "\r\n";
    }
    return text.toUtf8();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The timeline's marker nodes, which an arrangement after an import makes when a slice has none.
inline bool IsMarker(const CanvasNode& n)
{
    return n.Description() == "TIMELINE TEMPLATE NODE" || n.Description() == "TEMPLATE NODE";
}

// Every property the exchange carries of each node and link of the canvas, in the canvas's
// order; group and level entries as names of the window's document, keys left out. The marker
// nodes an arrangement of the timeline makes are left out too.
inline QStringList ExchangeSummary(HeadlessWindow& w, CanvasModel& c)
{
    QStringList out;
    for (CanvasNode* n : c.Nodes()) {
        if (IsMarker(*n))
            continue;
        // The import writes both entries, empty ones too: an empty entry counts as none.
        QString tag = n->Tag();
        tag.remove(QRegularExpression("\\|(GROUP|LEVEL)=(?=\\||$)"));
        if (!GetTag(tag, "GROUP").isEmpty())
            SetTag(tag, "GROUP", w.document.Groups().GroupNameForKey(GetTag(tag, "GROUP")));
        if (!GetTag(tag, "LEVEL").isEmpty())
            SetTag(tag, "LEVEL", w.document.Levels().LevelNameForKey(GetTag(tag, "LEVEL")));
        out << QStringLiteral("node %1 %2 %3 %4 [%5] %6 %7 %8 %9 %10 %11 %12 %13 %14 %15 %16 %17 %18 %19 [%20]")
                   .arg(n->Left())
                   .arg(n->Top())
                   .arg(n->Width())
                   .arg(n->Height())
                   .arg(n->Description())
                   .arg(n->Shape())
                   .arg(n->FillColor())
                   .arg(n->BorderColor())
                   .arg(n->ForeColor())
                   .arg(n->PicturePos())
                   .arg(n->DrawStyle())
                   .arg(n->DrawWidth())
                   .arg(n->Shadow())
                   .arg(n->ShapeOrientation())
                   .arg(n->xTextMargin())
                   .arg(n->yTextMargin())
                   .arg(n->Hidden())
                   .arg(n->Selectable())
                   .arg(n->Marked())
                   .arg(tag);
    }
    for (CanvasLink* l : c.links())
        out << QStringLiteral("link [%1]->[%2] %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 [%15] %16 %17 %18 %19")
                   .arg(l->OriginNode()->Description(), l->DestinationNode()->Description())
                   .arg(l->ArrowDest())
                   .arg(l->ArrowMiddle())
                   .arg(l->ArrowSource())
                   .arg(l->ForeColor())
                   .arg(l->LineColor())
                   .arg(l->DrawStyle())
                   .arg(l->DrawWidth())
                   .arg(l->Style())
                   .arg(l->JumpStyle())
                   .arg(l->ArrowSizeDest())
                   .arg(l->ArrowSizeMiddle())
                   .arg(l->ArrowSizeSource())
                   .arg(l->Text())
                   .arg(l->Hidden())
                   .arg(l->Oriented())
                   .arg(l->Marked())
                   .arg(l->Selectable());
    return out;
}

// The texts of the canvas's nodes, without the marker nodes.
inline QStringList NodeTexts(CanvasModel& c)
{
    QStringList out;
    for (CanvasNode* n : c.Nodes())
        if (!IsMarker(*n))
            out << n->Description();
    return out;
}

inline CanvasNode* AddExchangeNode(CanvasModel& c, const QString& text, double left, double top)
{
    CanvasNode* n = c.Nodes().Add(left, top, 1215.5, 630.25);
    n->setDescription(text);
    n->setKey(GetGUID());
    return n;
}

// The slice that travels: texts with commas, quotes, line breaks, a leading "=", letters beyond
// ASCII and an emoji; a system colour (stored negative in a 32-bit column); a dated node; nodes
// in two groups and on a level; a hidden, unselectable, marked node; links with text and looks.
// A second slice holds one node that the first slice's export must leave out.
inline void BuildExchangeSlice(HeadlessWindow& w)
{
    clsfrmMain& doc = w.document;
    CanvasModel& c = *w.canvases[0];
    CanvasNode* a = AddExchangeNode(c, "Tom's \"plan\", part 1\r\nsecond line", 100, 200);
    CanvasNode* b = AddExchangeNode(c, "=SUM(A1:A2)", 2000.25, 200);
    CanvasNode* d = AddExchangeNode(c, QString::fromUtf8("Über 計画 \xF0\x9F\x98\x80"), 100, 1500);
    CanvasNode* e = AddExchangeNode(c, "", 4000, 3000.125);
    a->setFillColor(0x80000005u);
    a->setBorderColor(0x00336699);
    a->setForeColor(0x000000FF);
    a->setShape(3);
    a->setShadow(1);
    a->setDrawWidth(2.5);
    a->setDrawStyle(2);
    a->setxTextMargin(45);
    a->setyTextMargin(30);
    a->setShapeOrientation(2);
    a->setPicturePos(4);
    QString tag;
    SetTag(tag, "THEDATE", "15 January 2026");
    SetTag(tag, "NOTE", "a, \"b\"\r\nc");
    SetTag(tag, "GROUP", doc.Groups().KeyForGroupName("Ideas,Tasks"));
    SetTag(tag, "LEVEL", doc.Levels().KeyForLevelName("Important"));
    a->setTag(tag);
    QString tagB;
    SetTag(tagB, "GROUP", doc.Groups().KeyForGroupName("General"));
    b->setTag(tagB);
    e->setHidden(true);
    e->setSelectable(false);
    e->setMarked(true);
    CanvasLink* ab = a->OutLinks().Add(b);
    ab->setText("from \"a\", to b");
    ab->setArrowDest(5);
    ab->setArrowSource(2);
    ab->setArrowSizeDest(3);
    ab->setLineColor(0x80000012u);
    ab->setForeColor(0x00FF0000);
    ab->setDrawWidth(1.5);
    ab->setStyle(1);
    ab->setOriented(true);
    ab->setKey(GetGUID());
    CanvasLink* da = d->OutLinks().Add(a);
    da->setKey(GetGUID());
    da->setHidden(true);
    CanvasModel* two = w.AddCanvas();
    w.tabs.setTabCount(2);
    AddExchangeNode(*two, "elsewhere", 50, 50);
}
