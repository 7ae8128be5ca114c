#pragma once
// The timeline's model on a canvas: month nodes, day nodes, the links from dated nodes to their
// day nodes, and the two hidden marker nodes that carry the default look ("TEMPLATE NODE") and
// the timeline's look and settings ("TIMELINE TEMPLATE NODE"). The timeline keeps no data of its
// own: everything lives in the canvas's nodes, links and tag lists.
//
// Kinds are told apart by their flags and texts only: timeline nodes are marked and cannot be
// selected; a month node's text holds exactly one "-" or one " "; a day node is hidden and its
// text and THEDATE read "dd mmmm yyyy"; markers are hidden and found by their exact text.
#include "ItemList.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class CanvasModel;
class CanvasNode;

namespace Timeline {
// Marker texts.
inline const QString TemplateText = QStringLiteral("TEMPLATE NODE");
inline const QString TimelineTemplateText = QStringLiteral("TIMELINE TEMPLATE NODE");
// The date text of the hidden node that carries a slice's background while the slice travels
// as a canvas file (a template).
inline const QString DiagramText = QStringLiteral("DIAGRAM");
// Tag keys.
inline const QString TheDate = QStringLiteral("THEDATE");
inline const QString TmAlign = QStringLiteral("TM_ALIGN");
inline const QString DateFormat = QStringLiteral("DATE_FORMAT");
inline const QString Missing = QStringLiteral("MISSING");
// The forms of month and day texts.
inline const QString MonthPattern = QStringLiteral("MMMM YYYY");
inline const QString DayPattern = QStringLiteral("dd mmmm yyyy");
}

// Adds the marker when the canvas has none: a hidden, unselectable node at 0, 0 of size 0 with
// the marker's text and nothing else.
void CreateTemplateNode(CanvasModel& canvas);
void CreateTimelineTemplateNode(CanvasModel& canvas);
// The first hidden node whose text is the marker's text exactly; when there is none, with create
// a new marker, else nullptr.
CanvasNode* LocateTemplateNode(CanvasModel& canvas, bool create);
CanvasNode* LocateTimeLineTemplateNode(CanvasModel& canvas, bool create);

// A text of one month: exactly one "-" or exactly one " ".
bool IsMonthText(const QString& text);
// Reads a timeline date text (see ReadDate); false for a text that is no date or whose year lies
// outside 100 to 9999, the years the timeline's texts can carry.
bool ReadTimelineDate(const QString& text, QDate* date = nullptr);
// The month and year of the date in the form "MMMM YYYY", the day in "dd mmmm yyyy".
QString MonthText(const QDate& date);
QString DayText(const QDate& date);

// Finds timeline nodes by their THEDATE: the first node in the canvas's order that is marked,
// cannot be selected and carries the date text. Made once for a walk that looks many dates up;
// it follows the nodes added and removed through it.
class TimelineDateIndex {
public:
    explicit TimelineDateIndex(CanvasModel& canvas);
    CanvasNode* find(const QString& dateText) const;
    // A node added at the end of the canvas, already carrying its THEDATE.
    void added(CanvasNode* node);
    // Before a node is removed from the canvas.
    void removing(CanvasNode* node);

private:
    QHash<QString, QList<CanvasNode*>> m_byDate;
};

// The day nodes the index holds for each day of the month of the date, in day order.
QList<CanvasNode*> DayNodesOf(const TimelineDateIndex& index, const QDate& month);

// The month nodes of the canvas, hidden ones included, in the canvas's order: marked, not
// selectable, with a month text.
ItemList<CanvasNode> LocateTimelineNodes(CanvasModel& canvas);

// The timeline node whose THEDATE is the date text, found or (with create) made: without an
// origin a visible month-style node with the text; with an origin the month node of the date
// first, then a hidden day node of the date. With an origin, a timeline link from the origin to
// the result is added whenever there is one, hidden when it leads to a day of a hidden month.
// nullptr when nothing is found or made. An index,
// when given, serves the look-ups and learns of the nodes made.
CanvasNode* LocateTimelineNode(CanvasModel& canvas, const QString& dateText, bool create, CanvasNode* origin,
                               TimelineDateIndex* index = nullptr);

// The anchor of a timeline link: not selectable, marked and hidden (a day node, or a hidden
// month node).
bool NodeIsTimeline(const CanvasNode& node);

// The number of days of the month the text names ("February 2004" gives 29); raises 13 for a
// text that is no month.
short DaysPerMonth(const QString& monthText);
