#include "showhide.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "arrange.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"

namespace {
// Gives the timeline links of the month's days the hidden state, except those whose dated node is
// hidden (by the filter, say), which keep their own. The days are found from the month's own date:
// its text follows the timeline's date format, which need not read back as its month.
void ShowHideDayLinks(const TimelineDateIndex& days, const CanvasNode& month, bool hide)
{
    QDate date;
    if (!ReadTimelineDate(GetTag(month, Timeline::TheDate), &date))
        return;
    for (CanvasNode* day : DayNodesOf(days, date))
        for (CanvasLink* link : day->AllLinks())
            if (!link->OriginNode()->Hidden())
                link->setHidden(hide);
}
}

void ShowHideTimelineNodes(DocumentWindow& window, CanvasModel* canvas)
{
    PassUp("ShowHideTimelineNodes", [&] {
        if (!canvas)
            canvas = window.CurrentCanvas();
        if (!canvas)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
        const CanvasNode* templ = LocateTimeLineTemplateNode(*canvas, false);
        const bool hide = !window.TimelineChecked();
        UndoGroup step = BeginAction(*canvas);
        const TimelineDateIndex days(*canvas);
        for (CanvasNode* month : LocateTimelineNodes(*canvas)) {
            month->setHidden(hide);
            if (templ)
                month->setWidth(templ->Width());
            ShowHideDayLinks(days, *month, hide);
        }
    });
}

void DoUnHideTimelineNodes(CanvasModel& canvas)
{
    PassUp("DoUnHideTimelineNodes", [&] {
        UndoGroup step = BeginAction(canvas);
        const TimelineDateIndex days(canvas);
        for (CanvasNode* node : canvas.Nodes())
            if (node->Hidden() && node->Marked() && !node->Selectable() && IsMonthText(node->Description()) &&
                node->Description() != Timeline::TemplateText) {
                node->setHidden(false);
                ShowHideDayLinks(days, *node, false);
            }
        UpdateTimeLineNodes(canvas, true);
    });
}

void HideTimelineMonth(CanvasModel& canvas, CanvasNode& month)
{
    PassUp("HideTimelineMonth", [&] {
        UndoGroup step = BeginAction(canvas);
        month.setHidden(true);
        ShowHideDayLinks(TimelineDateIndex(canvas), month, true);
    });
}
