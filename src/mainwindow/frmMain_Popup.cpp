// The timeline node popup's commands: hide the date node the popup was opened on, show the hidden
// date nodes again, or open the timeline settings as View > Timeline Settings does.
#include "frmMain.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "Handler.h"
#include "Ui.h"
#include "WaitCursor.h"
#include "arrange.h"
#include "menucommands.h"
#include "showhide.h"
#include "undo.h"
#include "vocabulary.h"

namespace {
// Hides the date node, with the timeline links of its days, and lays the rest of the slice's
// timeline out again, as one undo step. A node that has gone meanwhile leaves nothing to do.
void HideDateNode(frmMain& w, std::weak_ptr<CanvasNode>& dateNode)
{
    const std::shared_ptr<CanvasNode> node = dateNode.lock();
    dateNode.reset();
    CanvasModel* canvas = node ? node->model() : nullptr;
    if (!canvas)
        return;
    UndoGroup step = BeginAction(*canvas);
    HideTimelineMonth(*canvas, *node);
    w.SSTab_Click();
    ArrangeTimeLineNodes(*canvas, -1);
}
}

void frmMain::SMXP_Click(int ID)
{
    AppError error;
    try {
        WaitCursor wait;
        const SmartMenuXP::ItemTable& items = SMXP.MenuItems;
        const QString key = items.ItemKey(ID);
        // An item the popup showed disabled does nothing.
        if (!items.Enabled(ID))
            return;
        if (key == QLatin1String("mnuTemplateNodeHide"))
            HideDateNode(*this, oDateNode);
        else if (key == QLatin1String("mnuTemplateNodeUnHide"))
            DoUnHideTimelineNodes(CurrentCanvasOf(*this));
        else if (key == QLatin1String("mnuTemplateNodeOpen"))
            SmartMenuXP1_Click(SmartMenuXP1a.MenuItems.Key2ID(QStringLiteral("mnuViewTimelineSetup")));
        else
            Ui::get().MsgBox(QStringLiteral("Unknown Key ") + key, MsgBoxStyle::OKOnly, sTitle);
        return;
    } catch (...) {
        error = CurrentError();
    }
    ShowErrorBox(error, QStringLiteral("frmMain"), QStringLiteral("SMXP_Click"));
}
