#pragma once
// Laying a slice's timeline out: the month nodes in date order as a row or a column (the
// arrangement TM_ALIGN: 0 left column, 1 right column, 2 top row, 3 bottom row, 4 centred row),
// months without dates filled in or removed as MISSING says, month texts in the timeline's date
// format, and each day node inside its month at the day's place with its links anchored to it.
//
// An arrangement is one undo step, closed on every path: when an error stops it, undo takes back
// what it had done. It reaches the canvas's window for status texts, the canvas's size and the
// dirty flag; a canvas without a window raises 91.
#include "StringTable.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class CanvasModel;
class CanvasNode;
class DocumentWindow;

// Most month nodes one arrangement makes, in filling the gaps and in checking the rows.
constexpr int MonthCreationLimit = 48;

// Arranges the timeline of the canvas; -1 takes the canvas's own arrangement (TM_ALIGN, else the
// timeline template node's, else 4, written into the canvas). Values outside 0 to 4 update the
// month texts and place nothing. Marks the map changed unless the canvas holds no month node.
void ArrangeTimeLineNodes(CanvasModel& canvas, int arrangement);

// The strip of the canvas that the arrangement puts the visible month nodes in: a row (From to
// To on the vertical) or a column (on the horizontal) across the whole canvas, so that it holds
// the timeline however many months it grows to. Empty when the arrangement places nothing or no
// month node is visible. Reaches the canvas's window for its size.
struct TimelineStrip {
    bool Row = true;
    double From = 0;
    double To = 0;
    bool isEmpty() const { return From >= To; }
};
TimelineStrip TimelineStripOf(CanvasModel& canvas, int arrangement);

// MISSING as a truth value: "True" or "False" in any case, or a number (not 0 is true); any other
// text raises 13.
bool ReadTruthValue(const QString& text);

// Gives every visible month node the look and size of the timeline template node (made when the
// canvas has none), then, with arrange, arranges with the canvas's own arrangement.
void UpdateTimeLineNodes(CanvasModel& canvas, bool arrange);

// The month table: rows from 1, column 0 a month node's key ("" for a month still without a
// node), column 1 its month as "MMMM YYYY".
// Adds a row, without key, for each month after the earliest and before the latest that no row
// holds, at most MonthCreationLimit of them, showing its progress in the window's status.
void FillMissingDates(StringTable& table, const QString& earliest, const QString& latest, DocumentWindow& window);
// Whether some row holds the month text exactly.
bool DateExists(const StringTable& table, const QString& month);

// The day nodes an arrangement has still to place, in the canvas's order.
class DayList {
public:
    // A day node and the day its text names.
    void append(CanvasNode* day, const QDate& date);
    // Takes out the days of the month (a "MMMM YYYY" text), each with its day number.
    QList<QPair<CanvasNode*, int>> take(const QString& month);

private:
    QHash<QString, QList<QPair<CanvasNode*, int>>> m_byMonth;
};

// Places the listed day nodes of the month node's month inside it, one slot per day of the month
// along the run, anchors their timeline links and takes them off the list.
void PositionDateNodes(DayList& days, CanvasNode& month, bool horizontal);
