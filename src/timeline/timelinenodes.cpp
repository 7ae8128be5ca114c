/*
 * Finds and creates the timeline's nodes on a canvas, which holds no timeline data of its own.
 * Markers are hidden nodes found by their exact text, and date nodes are marked, unselectable
 * nodes found by their THEDATE tag. A caller that looks up many dates builds one TimelineDateIndex
 * and passes it to LocateTimelineNode and DayNodesOf. Nodes made through LocateTimelineNode with
 * that index are reported to it by AddDateNode. A caller that removes nodes must report them
 * through removing first. CreateMarker and AddDateNode each make their node inside its own
 * UndoGroup.
 */
#include "timelinenodes.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "UndoGroup.h"
#include "dates.h"
#include "keys.h"
#include "tags.h"

namespace {
// A marker and a date node are made as one step, so that the step closes on a node the user never
// selects: a node sized to its text would otherwise take its text's size, and a marker of width 0
// is a timeline not yet configured.
void CreateMarker(CanvasModel& canvas, const QString& text)
{
    UndoGroup step(canvas, 0);
    CanvasNode* node = canvas.Nodes().Add(0, 0, 0, 0);
    node->setDescription(text);
    node->setHidden(true);
    node->setSelectable(false);
}

// Walks the canvas in its order and returns the first hidden node with exactly this text, so of
// two markers with the same text only the first is ever used. A visible node with the text never
// counts.
CanvasNode* FindMarker(CanvasModel& canvas, const QString& text)
{
    for (CanvasNode* node : canvas.Nodes())
        if (node->Hidden() && node->Description() == text)
            return node;
    return nullptr;
}

// CreateMarker never marks its node, so this test keeps markers out of every date look-up. A node
// the user can select never counts, whatever its other flags.
bool IsDateNode(const CanvasNode& node) { return !node.Selectable() && node.Marked(); }
}

void CreateTemplateNode(CanvasModel& canvas)
{
    PassUp("CreateTemplateNode", [&] {
        // Looks before creating, so a second call still leaves one marker on the canvas.
        if (!FindMarker(canvas, Timeline::TemplateText))
            CreateMarker(canvas, Timeline::TemplateText);
    });
}

void CreateTimelineTemplateNode(CanvasModel& canvas)
{
    PassUp("CreateTimelineTemplateNode", [&] {
        if (!FindMarker(canvas, Timeline::TimelineTemplateText))
            CreateMarker(canvas, Timeline::TimelineTemplateText);
    });
}

CanvasNode* LocateTemplateNode(CanvasModel& canvas, bool create)
{
    return PassUp("LocateTemplateNode", [&] {
        // With create false, the search result is returned as it is, nullptr included. With create
        // true, a missing marker is made and then found again by the same search.
        if (CanvasNode* found = FindMarker(canvas, Timeline::TemplateText); found || !create)
            return found;
        CreateTemplateNode(canvas);
        return FindMarker(canvas, Timeline::TemplateText);
    });
}

CanvasNode* LocateTimeLineTemplateNode(CanvasModel& canvas, bool create)
{
    return PassUp("LocateTimeLineTemplateNode", [&] {
        if (CanvasNode* found = FindMarker(canvas, Timeline::TimelineTemplateText); found || !create)
            return found;
        CreateTimelineTemplateNode(canvas);
        return FindMarker(canvas, Timeline::TimelineTemplateText);
    });
}

bool IsMonthText(const QString& text)
{
    // For example, "February 2004" (one space) and "2004-02" (one dash) count as months. "01
    // February 2004" (two spaces) and "2004-02-01" (two dashes) do not.
    return CountOccurencies(text, QStringLiteral("-")) == 1 || CountOccurencies(text, QStringLiteral(" ")) == 1;
}

bool ReadTimelineDate(const QString& text, QDate* date)
{
    bool ok = false;
    const QDate read = ReadDate(text, &ok);
    // A text read with a year of 99 or 10000 is refused just like one that cannot be read. The
    // date is written only on success, so on false the caller's value stays as it was.
    if (!ok || read.year() < 100 || read.year() > 9999)
        return false;
    if (date)
        *date = read;
    return true;
}

QString MonthText(const QDate& date) { return FormatDate(date, Timeline::MonthPattern); }
QString DayText(const QDate& date) { return FormatDate(date, Timeline::DayPattern); }

TimelineDateIndex::TimelineDateIndex(CanvasModel& canvas)
{
    // Nodes are appended in canvas order, so each list starts with the first such node, and find
    // returns it. Nodes with an empty THEDATE are left out here.
    for (CanvasNode* node : canvas.Nodes())
        if (IsDateNode(*node))
            if (const QString date = GetTag(*node, Timeline::TheDate); !date.isEmpty())
                m_byDate[date].append(node);
}

CanvasNode* TimelineDateIndex::find(const QString& dateText) const
{
    const auto it = m_byDate.constFind(dateText);
    // A key is present only while its list holds a node, since removing erases emptied lists, so
    // constFirst always has an element.
    return it == m_byDate.constEnd() ? nullptr : it->constFirst();
}

void TimelineDateIndex::added(CanvasNode* node)
{
    // Appending keeps each list in canvas order only because the node sits after every other node
    // of its date.
    if (IsDateNode(*node))
        m_byDate[GetTag(*node, Timeline::TheDate)].append(node);
}

void TimelineDateIndex::removing(CanvasNode* node)
{
    // Looks the node up by the tag it carries now, so that tag must be the one it was indexed
    // under. A node not held under that date is skipped, and removeOne drops a single entry.
    const auto it = m_byDate.find(GetTag(*node, Timeline::TheDate));
    if (it == m_byDate.end())
        return;
    it->removeOne(node);
    if (it->isEmpty())
        m_byDate.erase(it);
}

QList<CanvasNode*> DayNodesOf(const TimelineDateIndex& index, const QDate& month)
{
    QList<CanvasNode*> days;
    const QDate first(month.year(), month.month(), 1);
    // Tries each day of the month by its day text. For any date in February 2004, first is 1
    // February and 29 day texts are looked up; days without a node are skipped, so the list can be
    // shorter.
    for (int d = 0; d < first.daysInMonth(); ++d)
        if (CanvasNode* day = index.find(DayText(first.addDays(d))))
            days.append(day);
    return days;
}

ItemList<CanvasNode> LocateTimelineNodes(CanvasModel& canvas)
{
    return PassUp("LocateTimelineNodes", [&] {
        // Hidden month nodes are kept, because only the flags and the text are tested; each node
        // is handed out through sharedNode.
        ItemList<CanvasNode>::Store months;
        for (CanvasNode* node : canvas.Nodes())
            if (IsDateNode(*node) && IsMonthText(node->Description()))
                months.push_back(canvas.sharedNode(node));
        return ItemList<CanvasNode>(std::move(months));
    });
}

namespace {
CanvasNode* FindByDate(CanvasModel& canvas, const QString& dateText, const TimelineDateIndex* index)
{
    // With an index, its answer is returned as it is, even nullptr, and the canvas is not walked.
    // Without one, the first date node in canvas order with exactly this THEDATE is returned.
    if (index)
        return index->find(dateText);
    for (CanvasNode* node : canvas.Nodes())
        if (IsDateNode(*node) && GetTag(*node, Timeline::TheDate) == dateText)
            return node;
    return nullptr;
}

CanvasNode* AddDateNode(CanvasModel& canvas, const QString& text, bool hidden, TimelineDateIndex* index)
{
    UndoGroup step(canvas, 0); // as a marker is made
    CanvasNode* node = canvas.Nodes().Add(0, 0, 0, 0);
    node->setMarked(true);
    node->setDescription(text);
    SetTag(*node, Timeline::TheDate, text);
    node->setSelectable(false);
    if (hidden)
        node->setHidden(true);
    // The index learns of the node only once its tag is set, because added reads THEDATE.
    if (index)
        index->added(node);
    return node;
}

// The date of a date text; a text that is no date raises 13, as a conversion would.
QDate DateOf(const QString& text)
{
    QDate date;
    if (!ReadTimelineDate(text, &date))
        Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is not a date.").arg(text));
    return date;
}
}

CanvasNode* LocateTimelineNode(CanvasModel& canvas, const QString& dateText, bool create, CanvasNode* origin,
                               TimelineDateIndex* index)
{
    return PassUp("LocateTimelineNode", [&]() -> CanvasNode* {
        CanvasNode* node = FindByDate(canvas, dateText, index);
        // A found node, or a missing one without create, returns here before anything on the
        // canvas changes.
        if (!node && !create)
            return nullptr;
        if (!node) {
            // Without an origin, the node is made from dateText as given: unchecked and visible,
            // as a month node is.
            if (!origin)
                return AddDateNode(canvas, dateText, false, index);
            // Only with an origin must dateText be a date. DateOf raises for any other text before
            // anything is created.
            const QDate date = DateOf(dateText);
            // The month node is made first, visible, when it is missing, so a new day node always
            // has its month. The day node's text and THEDATE are DayText(date), so a date written
            // another way is stored in the timeline's own form.
            LocateTimelineNode(canvas, MonthText(date), true, nullptr, index);
            node = AddDateNode(canvas, DayText(date), true, index);
        }
        // A link is added on every call with an origin, for a found node as well as a new one.
        if (origin) {
            CanvasLink* link = origin->OutLinks().Add(node);
            link->setSelectable(false);
            link->setMarked(true);
            // A day of a hidden month has no room on the timeline: a link to it would point at
            // nothing. It shows again with its month.
            QDate date;
            if (ReadTimelineDate(GetTag(*node, Timeline::TheDate), &date))
                if (CanvasNode* month = FindByDate(canvas, MonthText(date), index); month && month != node && month->Hidden())
                    link->setHidden(true);
        }
        return node;
    });
}

// Unlike IsDateNode, this also requires hidden, so a visible month node is never an anchor.
bool NodeIsTimeline(const CanvasNode& node) { return !node.Selectable() && node.Marked() && node.Hidden(); }

short DaysPerMonth(const QString& monthText)
{
    return PassUp("DaysPerMonth", [&] {
        // For "April 2023" the text read is "01 April 2023": 1 April plus one month is 1 May, and
        // one day back is 30 April, giving 30. A text that DateOf cannot read raises before any
        // arithmetic.
        const QDate first = DateOf(QStringLiteral("01 ") + monthText);
        return short(first.addMonths(1).addDays(-1).day());
    });
}
