#pragma once
// Small timeline fixtures: a headless window with one canvas, month and day nodes made the way
// dating makes them, and a temporary application folder.
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "ScopedAppDir.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QTest>

namespace kit {

// A node the user drew.
inline CanvasNode* Node(CanvasModel& c, const QString& text, double left, double top, double width = 1000,
                        double height = 500)
{
    CanvasNode* n = c.Nodes().Add(left, top, width, height);
    n->setDescription(text);
    return n;
}

// Ties the node to the day ("05 March 2004"), making the day and month nodes when needed.
inline CanvasLink* Date(CanvasModel& c, CanvasNode* node, const QString& day)
{
    LocateTimelineNode(c, day, true, node);
    return node->OutLinks().at(node->OutLinks().Count() - 1);
}

// The timeline template node in the given size, with the settings as tag entries ("" leaves one out).
inline CanvasNode* Template(CanvasModel& c, double width, double height, const QString& align = {},
                            const QString& missing = {})
{
    CanvasNode* t = LocateTimeLineTemplateNode(c, true);
    t->setWidth(width);
    t->setHeight(height);
    if (!align.isEmpty())
        SetTag(*t, Timeline::TmAlign, align);
    if (!missing.isEmpty())
        SetTag(*t, Timeline::Missing, missing);
    return t;
}

// The timeline node of the date text ("March 2004", "05 March 2004"), or nullptr.
inline CanvasNode* At(CanvasModel& c, const QString& date) { return LocateTimelineNode(c, date, false, nullptr); }

inline QRectF Box(const CanvasNode* n) { return n ? n->bounds() : QRectF(-1, -1, -1, -1); }

using ::ScopedAppDir;

}
