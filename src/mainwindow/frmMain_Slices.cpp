// The main window's slices: the tab strip, one canvas and view per slice, and what the window
// does for the canvas of the current slice.
#include "frmMain.h"

#include "AppError.h"

#include "CanvasModel.h"
#include "CanvasView.h"
#include "Units.h"
#include "anchoring.h"
#include "clsTabStrip.h"
#include "clsfrmMain.h"
#include "defaultnodes.h"
#include "lists.h"
#include "showhide.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"
#include "vocabulary.h"

#include <QComboBox>
#include <QStackedWidget>

clsTabStrip& frmMain::SSTab() { return *m_tabs; }

int frmMain::CanvasCount() const { return int(m_canvases.size()); }

CanvasModel* frmMain::AddFlow1(int index) { return m_canvases.value(index, nullptr); }

CanvasView* frmMain::AddFlow1View(int index) const { return m_views.value(index, nullptr); }

CanvasModel& frmMain::LoadCanvas()
{
    // The canvas is the window's child, so the canvas operations find the window from it.
    auto* canvas = new CanvasModel(this);
    canvas->setObjectName(QStringLiteral("AddFlow1(%1)").arg(m_canvases.size()));
    auto* view = new CanvasView(canvas, m_canvasStack);
    view->setIndex(int(m_canvases.size()));
    // However large its diagram, a canvas leaves room for the tab row below it.
    view->setMinimumSize(120, 80);
    m_canvases.append(canvas);
    m_views.append(view);
    m_canvasStack->addWidget(view);
    ConnectCanvasEvents(view);
    return *canvas;
}

void frmMain::UnloadLastCanvas()
{
    if (m_canvases.size() <= 1)
        return;
    CanvasView* view = m_views.takeLast();
    CanvasModel* canvas = m_canvases.takeLast();
    m_canvasStack->removeWidget(view);
    delete view;
    delete canvas;
}

CanvasModel* frmMain::CurrentCanvas() { return AddFlow1(SSTab().TheTab()); }

QSizeF frmMain::CanvasSize(const CanvasModel& canvas)
{
    for (int i = 0; i < m_canvases.size(); ++i)
        if (m_canvases[i] == &canvas) {
            const QSize pixels = m_views[i]->viewport()->size();
            return QSizeF(PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height()));
        }
    const QSize pixels = m_canvasStack->size();
    return QSizeF(PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height()));
}

void frmMain::SSTab_Click()
{
    const int n = SSTab().TheTab();
    CanvasView* view = AddFlow1View(n);
    if (!view)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Slice %1 has no canvas").arg(n));
    m_canvasStack->setCurrentWidget(view);
    view->show();

    setMenuChecked(QStringLiteral("mnuViewTimeline"), false);
    for (CanvasNode* month : LocateTimelineNodes(*AddFlow1(n)))
        if (!month->Hidden()) {
            setMenuChecked(QStringLiteral("mnuViewTimeline"), true);
            break;
        }
    SyncGridChecks();
}

void frmMain::ClickTab()
{
    PassUp("ClickTab", [&] { SSTab_Click(); });
}

void frmMain::ShowHideTimelineNodes(CanvasModel* canvas)
{
    PassUp("ShowHideTimelineNodes", [&] { ::ShowHideTimelineNodes(*this, canvas); });
}

bool frmMain::TimelineChecked() { return MenuChecked(QStringLiteral("mnuViewTimeline")); }

void frmMain::LoadDefaults(CanvasModel& canvas) { ::LoadDefaults(canvas); }

void frmMain::AddFlow1_AfterMove(int index)
{
    PassUp("AddFlow1_AfterMove", [&] {
        CanvasModel* canvas = AddFlow1(index);
        if (!canvas)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Slice %1 has no canvas").arg(index));
        {
            UndoGroup group = BeginAction(*canvas);
            if (canvas->SelNodes().Count() > 0) {
                const int align = int(Val(GetTag(*canvas, QStringLiteral("TM_Align"))));
                const bool horizontal = align == 2 || align == 3 || align == 4;
                for (CanvasNode* node : canvas->SelNodes().items())
                    AdjustLinks(*node, horizontal);
            }
        }
        clsSettings().Dirty = true;
    });
}

void frmMain::AddFlow1_afGotFocus(int index)
{
    CanvasModel* canvas = AddFlow1(index);
    if (!canvas)
        return;
    ::Font font = canvas->DefaultFont();
    if (CanvasNode* node = canvas->SelectedNode())
        font = node->Font();
    else if (CanvasLink* link = canvas->SelectedLink())
        font = link->Font();
    // While the combos are filled from here, their own handlers apply nothing.
    cboFont->setProperty("Tag", QStringLiteral("1"));
    DoSetIndex2(cboFont, font.Name, true);
    DoSetIndex2(cboFontSize, QString::number(std::nearbyint(font.Size)), true);
    cboFont->setProperty("Tag", QString());
}
