/*
 * Makes sure the timeline is set up before a node is linked to its day node. An unconfigured
 * template leads to a question, then either the setup dialog or its first settings stored unseen.
 * The node's old timeline links are then removed, and the new link is made and arranged.
 */
#include "dating.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "Ui.h"
#include "arrange.h"
#include "frmTimelineSetup.h"
#include "timelinenodes.h"
#include "vocabulary.h"

namespace {
bool Configured(CanvasModel& canvas)
{
    // The lookup passes false, so checking never creates a template node.
    const CanvasNode* t = LocateTimeLineTemplateNode(canvas, false);
    // A template of width 0 would shrink every month node to nothing.
    return t && t->Width() != 0;
}

// The setup dialog's OK, pressed without showing it: the template takes the first settings.
void StoreFirstSettings(CanvasModel& canvas)
{
    frmTimelineSetup dlg;
    dlg.RunAsTimeline();
    dlg.AF = &canvas;
    dlg.oTemplateNode = LocateTimeLineTemplateNode(canvas, true);
    dlg.OKButton_Click();
}

void Configure(CanvasModel& canvas)
{
    const int answer = Ui::get().MsgBox(QStringLiteral("You have not configured your timeline ") + sNodeWord
                                            + QStringLiteral("s yet. \r\rWould you like to do this now?"),
                                        MsgBoxStyle::YesNo + MsgBoxStyle::Question);
    if (answer == MsgBoxResult::Yes) {
        frmTimelineSetup dlg;
        dlg.RunAsTimeline();
        dlg.AF = &canvas;
        dlg.oTemplateNode = LocateTimeLineTemplateNode(canvas, true);
        dlg.exec();
    }
    // Runs after either answer, so the template ends configured even when the dialog was left
    // without OK.
    if (!Configured(canvas))
        StoreFirstSettings(canvas);
}
}

void AddTimelineLink(CanvasModel& canvas, CanvasNode& node, const QString& dayText)
{
    PassUp("AddTimelineLink", [&] {
        if (!Configured(canvas))
            Configure(canvas);
        // All old links are gathered before any is removed, then removed in one call.
        QList<CanvasLink*> old;
        for (CanvasLink* l : node.AllLinks())
            if (!l->Selectable() && l->Marked())
                old << l;
        if (!old.isEmpty())
            canvas.removeItems({}, old);
        // The node is passed in so that the day node found or made for dayText gets linked to it;
        // true allows missing timeline nodes to be made.
        LocateTimelineNode(canvas, dayText, true, &node);
        UpdateTimeLineNodes(canvas, true);
    });
}
