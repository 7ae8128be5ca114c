/*
 * Arranges a slice's timeline. Arrange settles the arrangement, date format and MISSING setting,
 * gathers the marked, non-selectable month and day nodes, and builds a month table of keys and
 * month texts. It then fills gaps or drops months without days, sorts the table, makes or sizes
 * month nodes, rewrites their texts and, for rows and columns, lays them end to end, placing each
 * month's day nodes through DayList and PositionDateNodes. TimelineStripOf reuses MonthPlace to
 * find the band those months occupy.
 */
#include "arrange.h"

#include "AppError.h"
#include "errnumbers.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "anchoring.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "datesort.h"
#include "dates.h"
#include "keys.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"

#include <cmath>
#include <limits>

namespace {
// The properties of the timeline template node that every visible month node takes.
constexpr NodeProp MonthLook[] = {
    NodeProp::AutoSize,    NodeProp::DrawStyle,   NodeProp::DrawWidth,        NodeProp::PicturePos,
    NodeProp::Shadow,      NodeProp::Shape,       NodeProp::ShapeOrientation, NodeProp::Alignment,
    NodeProp::xTextMargin, NodeProp::yTextMargin, NodeProp::Picture,          NodeProp::ForeColor,
    NodeProp::FillColor,   NodeProp::BorderColor, NodeProp::Font,             NodeProp::Height,
    NodeProp::Width,
};

// TM_ALIGN as a 16-bit whole number, halves to even.
int ArrangementOf(const QString& text)
{
    bool ok = false;
    // Example: " 4.6 " gives 5; "40000" raises the overflow error; "abc" raises the type mismatch
    // error.
    const double value = std::nearbyint(text.trimmed().toDouble(&ok));
    if (!ok)
        Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: the arrangement \"%1\" is no number.").arg(text));
    if (value < -32768 || value > 32767)
        Raise(ErrNo::Overflow, QStringLiteral("Overflow: the arrangement \"%1\" is outside -32768 to 32767.").arg(text));
    return int(value);
}

// Arrangements 2, 3 and 4 run along x, while 0 and 1 run along y; any other value is neither and
// places nothing.
bool IsRow(int arrangement) { return arrangement >= 2 && arrangement <= 4; }
bool IsColumn(int arrangement) { return arrangement == 0 || arrangement == 1; }

// Where a month node of that size goes in a row or column arrangement on a canvas of that size,
// the months before it taking run twips along the run.
QPointF MonthPlace(int arrangement, const QSizeF& size, double run, double w, double h)
{
    // Run is the offset along the run; the other coordinate is fixed per arrangement. Example for
    // case 3: canvas height 3000 and node height 400 give y 2300; case 4 gives y 1300.
    switch (arrangement) {
    case 0: return {0, run};
    case 1: return {size.width() - w, run};
    case 2: return {run, 0};
    case 3: return {run, size.height() - h - 300};
    default: return {run, size.height() / 2 - h / 2};
    }
}

struct Month {
    CanvasNode* node;
    QDate date;
};

// A month node made for a month of the table; it carries the month as its date.
CanvasNode* MakeMonth(CanvasModel& canvas, const QString& month, TimelineDateIndex& index)
{
    // With true the lookup makes the node when none is found; the date index passed in is kept
    // current by it.
    CanvasNode* node = LocateTimelineNode(canvas, month, true, nullptr, &index);
    SetTag(*node, Timeline::TheDate, month);
    return node;
}

QString KeyOf(CanvasNode& node)
{
    // Month nodes are found again later by key, so one without a key is given a new GUID.
    if (node.Key().isEmpty())
        node.setKey(GetGUID());
    return node.Key();
}

void Arrange(CanvasModel& canvas, int arrangement, DocumentWindow& window)
{
    // Settings, with their fallbacks written where they were missing.
    CanvasNode& templ = *LocateTimeLineTemplateNode(canvas, true);
    // An arrangement passed in is used as it is; only -1 reads, and if need be writes, the
    // canvas's TM_ALIGN tag.
    if (arrangement == -1) {
        if (GetTag(canvas, Timeline::TmAlign).isEmpty()) {
            const QString fallback = GetTag(templ, Timeline::TmAlign);
            const QString value = fallback.isEmpty() ? QStringLiteral("4") : fallback;
            // Checked before the slice takes it: a slice keeps only what its map file can hold.
            ArrangementOf(value);
            SetTag(canvas, Timeline::TmAlign, value);
        }
        arrangement = ArrangementOf(GetTag(canvas, Timeline::TmAlign));
    }
    if (GetTag(templ, Timeline::DateFormat).isEmpty())
        SetTag(templ, Timeline::DateFormat, Timeline::MonthPattern);
    const QString dateFormat = GetTag(templ, Timeline::DateFormat);
    if (GetTag(canvas, Timeline::Missing).isEmpty())
        SetTag(canvas, Timeline::Missing, GetTag(templ, Timeline::Missing));
    const QString missing = GetTag(canvas, Timeline::Missing);
    const bool fill = ReadTruthValue(missing.isEmpty() ? QStringLiteral("False") : missing);

    // The month and day nodes. A month node whose own date cannot be read takes no part: it has
    // no place in the order.
    QList<Month> months;
    DayList days;
    for (CanvasNode* node : canvas.Nodes()) {
        QDate date;
        // Selectable nodes and unmarked nodes are not timeline nodes, and a description that reads
        // as no date is skipped; a dated text that is not a month text makes a day node.
        if (node->Selectable() || !node->Marked() || !ReadTimelineDate(node->Description(), &date))
            continue;
        if (!IsMonthText(node->Description())) {
            days.append(node, date);
            continue;
        }
        // The month's place comes from its TheDate tag, not its displayed text, which the date
        // format may have changed.
        if (!ReadTimelineDate(GetTag(*node, Timeline::TheDate), &date))
            continue;
        KeyOf(*node);
        months.append({node, date});
    }
    // With no month node nothing is changed and the map is not marked dirty, only the status is
    // cleared.
    if (months.isEmpty()) {
        window.DoStatus(QString());
        return;
    }

    // Rows are numbered from 1, so row r holds months[r - 1]; the loop also finds the earliest and
    // latest month.
    StringTable table(int(months.size()), 2);
    QDate earliest = months.front().date;
    QDate latest = earliest;
    for (int r = 1; r <= int(months.size()); ++r) {
        const Month& m = months[r - 1];
        table(r, 0) = m.node->Key();
        table(r, 1) = MonthText(m.date);
        earliest = std::min(earliest, m.date);
        latest = std::max(latest, m.date);
    }

    TimelineDateIndex index(canvas);
    int created = 0;
    if (fill) {
        FillMissingDates(table, MonthText(earliest), MonthText(latest), window);
        // Rows added by FillMissingDates have no key; each is matched to an existing node or given
        // a new one until MonthCreationLimit nodes have been made, and rows beyond that keep an
        // empty key and are skipped below.
        for (int r = 1; r <= table.rowCount() && created < MonthCreationLimit; ++r) {
            const QString month = table(r, 1);
            if (month.isEmpty() || !table(r, 0).isEmpty())
                continue;
            window.DoStatus(QStringLiteral("Searching for ") + month);
            CanvasNode* node = LocateTimelineNode(canvas, month, false, nullptr, &index);
            if (!node) {
                window.DoStatus(QStringLiteral("Creating for ") + month);
                node = MakeMonth(canvas, month, index);
                ++created;
            }
            table(r, 0) = KeyOf(*node);
        }
        window.DoStatus(QStringLiteral("Updating nodes..."));
        // The new month nodes take the template node's look; false stops this from starting
        // another arrangement.
        UpdateTimeLineNodes(canvas, false);
        window.DoStatus(QString());
    } else {
        // A month without any day goes, and the arrangement starts again without it.
        bool removed = false;
        // A month with no day node in the index is removed from the canvas and from the index.
        for (int r = 1; r <= table.rowCount(); ++r) {
            QDate date;
            ReadTimelineDate(table(r, 1), &date);
            if (!DayNodesOf(index, date).isEmpty())
                continue;
            if (CanvasNode* node = LocateTimelineNode(canvas, table(r, 1), false, nullptr, &index)) {
                index.removing(node);
                canvas.Nodes().Remove(node);
                removed = true;
            }
        }
        if (removed) {
            window.clsSettings().Dirty = true;
            // The rerun starts from the canvas again with one or more months fewer, so each rerun
            // has fewer months to check and the recursion ends; the resolved arrangement is passed
            // so TM_ALIGN is not read again.
            Arrange(canvas, arrangement, window);
            return;
        }
    }

    // Sorts the rows on column 1, the month, which sets the order in which months are placed.
    Sort2DArray(table, 1);

    for (int r = 1; r <= table.rowCount(); ++r) {
        if (table(r, 0).isEmpty())
            continue;
        const QString month = table(r, 1);
        window.DoStatus(QStringLiteral("Searching for ") + month);
        // The node is found by its month text, not its key, and made if missing while the creation
        // limit allows.
        CanvasNode* node = LocateTimelineNode(canvas, month, false, nullptr, &index);
        if (!node && created < MonthCreationLimit) {
            window.DoStatus(QStringLiteral("Creating ") + month);
            node = MakeMonth(canvas, month, index);
            ++created;
        }
        // A hidden month takes no room along the run.
        if (node && node->Hidden()) {
            if (IsRow(arrangement))
                node->setWidth(0);
            else if (IsColumn(arrangement))
                node->setHeight(0);
        }
    }

    QList<CanvasNode*> placed;
    for (int r = 1; r <= table.rowCount(); ++r) {
        if (table(r, 0).isEmpty())
            continue;
        // Nodes are taken by key in table order, giving the sorted list that is laid out.
        CanvasNode* node = canvas.Nodes().Find(table(r, 0));
        if (!node)
            continue;
        QDate date;
        if (ReadTimelineDate(GetTag(*node, Timeline::TheDate), &date))
            node->setDescription(FormatDate(date, dateFormat));
        placed.append(node);
    }

    if (IsRow(arrangement) || IsColumn(arrangement)) {
        const QSizeF size = window.CanvasSize(canvas);
        double run = 0;
        // Each month starts where the previous one ended, the run rounded to a whole twip.
        // Example: widths 1200 and 1350.4 put the months at 0 and 1200 and leave the run at 2550.
        for (CanvasNode* node : placed) {
            const double w = node->Width(), h = node->Height();
            node->setBounds(QRectF(MonthPlace(arrangement, size, run, w, h), QSizeF(w, h)));
            // Days are taken out of the list per month, so each day node is placed only once,
            // inside its own month.
            PositionDateNodes(days, *node, IsRow(arrangement));
            run = std::nearbyint(run + (IsRow(arrangement) ? w : h));
        }
    }

    window.clsSettings().Dirty = true;
    window.DoStatus(QString());
}
}

TimelineStrip TimelineStripOf(CanvasModel& canvas, int arrangement)
{
    TimelineStrip strip;
    // The default strip, From 0 and To 0, is empty.
    if (!IsRow(arrangement) && !IsColumn(arrangement))
        return strip;
    strip.Row = IsRow(arrangement);
    strip.From = std::numeric_limits<double>::max();
    // With no visible month the extremes stay crossed, From above To, so isEmpty is true.
    strip.To = std::numeric_limits<double>::lowest();
    const QSizeF size = WindowOf(canvas).CanvasSize(canvas);
    for (CanvasNode* month : LocateTimelineNodes(canvas)) {
        if (month->Hidden())
            continue;
        const QSizeF extent(month->Width(), month->Height());
        // Placing at run 0 is enough: only the coordinate across the run is used, which does not
        // depend on the run.
        const QRectF box(MonthPlace(arrangement, size, 0, extent.width(), extent.height()), extent);
        strip.From = std::min(strip.From, strip.Row ? box.top() : box.left());
        strip.To = std::max(strip.To, strip.Row ? box.bottom() : box.right());
    }
    return strip;
}

bool ReadTruthValue(const QString& text)
{
    const QString t = text.trimmed();
    // Example: "true" gives true, "-1" gives true, "0" gives false, "yes" raises the type mismatch
    // error.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is neither True nor False.").arg(text));
    return value != 0;
}

void ArrangeTimeLineNodes(CanvasModel& canvas, int arrangement)
{
    PassUp("ArrangeTimeLineNodes", [&] {
        DocumentWindow& window = WindowOf(canvas);
        // The undo group is opened after the window is found, so a canvas without a window raises
        // before any step begins.
        UndoGroup step = BeginAction(canvas);
        Arrange(canvas, arrangement, window);
    });
}

void UpdateTimeLineNodes(CanvasModel& canvas, bool arrange)
{
    PassUp("UpdateTimeLineNodes", [&] {
        UndoGroup step = BeginAction(canvas);
        const CanvasNode& templ = *LocateTimeLineTemplateNode(canvas, true);
        for (CanvasNode* node : canvas.Nodes()) {
            // Hidden months are skipped, so a hidden month keeps the zero extent Arrange gave it.
            if (node->Selectable() || node->Hidden() || !node->Marked() || !IsMonthText(node->Description()))
                continue;
            for (NodeProp p : MonthLook)
                node->setValue(p, templ.value(p));
        }
        if (arrange)
            ArrangeTimeLineNodes(canvas, -1);
    });
}

void FillMissingDates(StringTable& table, const QString& earliest, const QString& latest, DocumentWindow& window)
{
    PassUp("FillMissingDates", [&] {
        // Equal ends leave no month between them, so the table is left unchanged.
        if (earliest == latest)
            return;
        QDate from, to;
        if (!ReadTimelineDate(earliest, &from) || !ReadTimelineDate(latest, &to))
            Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" or \"%2\" is not a month.").arg(earliest, latest));
        QStringList added;
        // Both months are moved to their first day, so the step of one month keeps the days
        // aligned; only the months strictly between earliest and latest are checked.
        QDate month(from.year(), from.month(), 1);
        const QDate last(to.year(), to.month(), 1);
        // The limit counts only the months added; months the table already holds do not count
        // towards it.
        while (added.size() < MonthCreationLimit) {
            month = month.addMonths(1);
            // Example: January 2020 to April 2020 checks February and March only; the two ends are
            // already rows.
            if (month >= last)
                break;
            const QString text = MonthText(month);
            window.DoStatus(QStringLiteral("Searching / Creating Date ") + text);
            if (!DateExists(table, text))
                added.append(text);
        }
        if (added.isEmpty())
            return;
        // The table is rebuilt one size larger per added month: old rows first, then the new ones
        // with only their month text.
        StringTable grown(table.rowCount() + int(added.size()), table.columnCount());
        for (int r = 1; r <= table.rowCount(); ++r)
            grown.setRow(r, table.row(r));
        for (int i = 0; i < added.size(); ++i)
            grown(table.rowCount() + 1 + i, 1) = added[i];
        table = grown;
    });
}

bool DateExists(const StringTable& table, const QString& month)
{
    for (int r = 1; r <= table.rowCount(); ++r)
        if (table(r, 1) == month)
            return true;
    return false;
}

// Days are grouped by their month's text, the same form the month node's TheDate tag is looked up
// with.
void DayList::append(CanvasNode* day, const QDate& date) { m_byMonth[MonthText(date)].append({day, date.day()}); }

// QHash::take removes the entry; a month with no days gives an empty list.
QList<QPair<CanvasNode*, int>> DayList::take(const QString& month) { return m_byMonth.take(month); }

void PositionDateNodes(DayList& days, CanvasNode& month, bool horizontal)
{
    PassUp("PositionDateNodes", [&] {
        const QString monthDate = GetTag(month, Timeline::TheDate);
        const QList<QPair<CanvasNode*, int>> list = days.take(monthDate);
        if (list.isEmpty())
            return;
        const long long count = DaysPerMonth(monthDate);
        // The slot is the month's rounded extent divided by its number of days, in whole twips.
        // Example: width 3100 in a 31-day month gives slot 100, and day 15 starts 1400 in; width
        // 3000 gives slot 96.
        const long long slot = (long long)std::nearbyint(horizontal ? month.Width() : month.Height()) / count;
        for (const auto& [day, d] : list) {
            const double along = double((d - 1) * slot);
            if (horizontal)
                day->setBounds(QRectF(month.Left() + along, month.Top(), double(slot), month.Height()));
            else
                day->setBounds(QRectF(month.Left(), month.Top() + along, month.Width(), double(slot)));
            // The day node has just moved, so its timeline links are re-anchored to its new edges.
            AdjustLinks(*day, horizontal);
        }
    });
}
