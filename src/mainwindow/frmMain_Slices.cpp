// The main window's slices: the tab strip, one canvas and view per slice, slice editing, and
// what the window does for the canvas of the current slice.
#include "frmMain.h"

#include "AppError.h"

#include "CanvasModel.h"
#include "CanvasView.h"
#include "Units.h"
#include "anchoring.h"
#include "captions.h"
#include "clsTabStrip.h"
#include "clsLockWindowUpdate.h"
#include "clsfrmMain.h"
#include "defaultnodes.h"
#include "frmLayers.h"
#include "lists.h"
#include "showhide.h"
#include "sliceedit.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"
#include "vocabulary.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStackedWidget>

clsTabStrip& frmMain::SSTab() { return *m_tabs; }

int frmMain::CanvasCount() const { return int(m_canvases.size()); }

CanvasModel* frmMain::AddFlow1(int index) { return m_canvases.value(index, nullptr); }

CanvasView* frmMain::AddFlow1View(int index) const { return m_views.value(index, nullptr); }

CanvasModel& frmMain::LoadCanvas()
{
    // The canvas belongs to the window, so the canvas operations find the window from it; it is
    // not the window's own child, since every paint walks the window's children and a map may
    // have thousands of slices.
    auto* canvas = new CanvasModel(m_canvasOwner);
    canvas->setObjectName(QStringLiteral("AddFlow1(%1)").arg(m_canvases.size()));
    // The view joins the panel of canvases when a tab is next selected: the panel and every
    // paint of the window look through all the views in it, so views added one by one while a
    // map of many slices loads would take time with the square of their number.
    auto* view = new CanvasView(canvas, m_newViews);
    view->setIndex(int(m_canvases.size()));
    // However large its diagram, a canvas leaves room for the tab row below it.
    view->setMinimumSize(120, 80);
    m_canvases.append(canvas);
    m_views.append(view);
    ConnectCanvasEvents(view);
    connect(canvas, &CanvasModel::secondTextsShownChanged, this, [this, canvas] {
        if (canvas == CurrentCanvas())
            SyncDisplayButton();
    });
    return *canvas;
}

void frmMain::PlaceNewViews()
{
    for (CanvasView* view : m_newViews->findChildren<CanvasView*>(Qt::FindDirectChildrenOnly))
        m_canvasStack->addWidget(view);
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

void frmMain::ScrollSlicesHome()
{
    for (CanvasView* view : m_views)
        if (view->ScrollX() != 0 || view->ScrollY() != 0) {
            view->setScrollX(0);
            view->setScrollY(0);
        }
}

CanvasModel* frmMain::CurrentCanvas() { return AddFlow1(SSTab().TheTab()); }

QSizeF frmMain::CanvasSize(const CanvasModel& canvas)
{
    for (int i = 0; i < m_canvases.size(); ++i)
        if (m_canvases[i] == &canvas) {
            // The whole control, scroll bars included, whether they show or not.
            const QSize pixels = m_views[i]->size();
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
    PlaceNewViews();
    m_canvasStack->setCurrentWidget(view);
    view->show();

    setMenuChecked(QStringLiteral("mnuViewTimeline"), false);
    for (CanvasNode* month : LocateTimelineNodes(*AddFlow1(n)))
        if (!month->Hidden()) {
            setMenuChecked(QStringLiteral("mnuViewTimeline"), true);
            break;
        }
    SyncGridChecks();
    SyncDisplayButton();
    // The font combos show the font of what is selected on this slice.
    AddFlow1_afGotFocus(n);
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

// ---------------------------------------------------------------------------------------------
// Slice editing

QList<cSlice> frmMain::SliceList()
{
    QList<cSlice> rows;
    for (int i = 0; i < SSTab().TabCount(); ++i) {
        cSlice row;
        row.iIndex = short(i);
        row.SliceName = SSTab().TabCaption(i + 1);
        row.Key = SSTab().TabKey(i);
        rows.append(row);
    }
    return rows;
}

void frmMain::DoEditSlices()
{
    PassUp("DoEditSlices", [&] { DoEditSlices(0); });
}

void frmMain::DoInsertSlice()
{
    PassUp("DoInsertSlice", [&] { DoEditSlices(1); });
}

void frmMain::DoRenameSlice()
{
    PassUp("DoRenameSlice", [&] { DoEditSlices(2); });
}

void frmMain::DoDeleteSlice()
{
    PassUp("DoDeleteSlice", [&] { DoEditSlices(3); });
}

void frmMain::DoEditSlices(short mode)
{
    PassUp("DoEditSlices", [&] {
        QList<cSlice> rows = SliceList();
        frmLayers editor(this);
        editor.cLayers = &rows;
        editor.iSelectedItem = short(SSTab().TheTab());
        if (mode == 0) {
            editor.exec();
        } else {
            editor.Form_Load();
            if (mode == 1)
                editor.cmdNew_Click();
            else if (mode == 2)
                editor.cmdEdit_Click();
            else
                editor.cmdDelete_Click();
            editor.cmdOK_Click();
        }
        // After Cancel the list still describes the slices as they are.
        RebuildSlices(rows);
    });
}

void frmMain::RebuildSlices(const QList<cSlice>& rows)
{
    PassUp("RebuildSlices", [&] {
        const int before = SSTab().TabCount();
        QStringList keys;
        for (int i = 0; i < before; ++i)
            keys << SSTab().TabKey(i);
        const QList<SlicePlace> plan = PlanSlices(rows, keys);
        const int current = SSTab().TheTab();

        clsLockWindowUpdate freeze;
        freeze.setHwnd(this);

        // The new slices' canvases come first, so that nothing has moved if one cannot be made.
        int made = 0;
        try {
            for (const SlicePlace& place : plan)
                if (place.from < 0) {
                    LoadCanvas();
                    ++made;
                }
        } catch (...) {
            while (made-- > 0)
                UnloadLastCanvas();
            throw;
        }

        // From here on nothing can fail: canvases and views change places, the deleted ones go.
        QList<CanvasModel*> canvases;
        QList<CanvasView*> views;
        int next = before;
        for (const SlicePlace& place : plan) {
            const int at = place.from >= 0 ? place.from : next++;
            canvases.append(m_canvases[at]);
            views.append(m_views[at]);
        }
        for (int i = 0; i < before; ++i)
            if (!canvases.contains(m_canvases[i])) {
                m_canvasStack->removeWidget(m_views[i]);
                delete m_views[i];
                delete m_canvases[i];
            }
        m_canvases = canvases;
        m_views = views;
        for (int i = 0; i < m_canvases.size(); ++i) {
            m_canvases[i]->setObjectName(QStringLiteral("AddFlow1(%1)").arg(i));
            m_views[i]->setIndex(i);
        }

        // Tabs move as their slices do, so each keeps its key; a tab is told by its former
        // position, a new one by -1 minus its new position.
        {
            const QSignalBlocker quiet(SSTab_ctl);
            QList<int> ids;
            for (int i = 0; i < before; ++i)
                ids.append(i);
            for (int i = before - 1; i >= 0; --i)
                if (std::none_of(plan.begin(), plan.end(), [i](const SlicePlace& p) { return p.from == i; })) {
                    SSTab_ctl->removeTab(i);
                    ids.removeAt(i);
                }
            for (int j = 0; j < plan.size(); ++j)
                if (plan[j].from < 0) {
                    SSTab_ctl->addTab(QString());
                    ids.append(-1 - j);
                }
            for (int j = 0; j < plan.size(); ++j) {
                const int at = int(ids.indexOf(plan[j].from >= 0 ? plan[j].from : -1 - j));
                if (at != j) {
                    SSTab_ctl->moveTab(at, j);
                    ids.move(at, j);
                }
                SSTab_ctl->setTabText(j, EscapeCaption(plan[j].name));
            }
            SSTab_ctl->updateGeometry();
        }
        FollowSlices(clsSettings().Hyperlinks(), keys, plan);

        clsSettings().Dirty = true;
        // The same position stays current when there still is one, else the last.
        SSTab().setTheTab(std::min(current, int(plan.size()) - 1));
        DoResize();
    });
}
