// The main window's canvas events: what a gesture on a slice's canvas means for the map, and the
// property dialogs and date-node popup a right click opens.
#include "frmMain.h"

#include "AppError.h"
#include "Handler.h"

#include "CanvasModel.h"
#include "CanvasView.h"
#include "Ui.h"
#include "WaitCursor.h"
#include "cHyperlink.h"
#include "clsfrmMain.h"
#include "frmLinkDialog.h"
#include "frmNodeDialog.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"
#include "vocabulary.h"

#include <QApplication>
#include <QMenu>

namespace {
const QString Owner = QStringLiteral("frmMain");

// Windows key codes, shift states and mouse buttons of the canvas events.
constexpr int KeyDelete = 46;
constexpr int KeyShift = 16;
constexpr int ShiftDown = 1;
constexpr int RightButton = 2;

// Takes the selection to the clicked item when the user has not selected several: with fewer
// than two selected, the one selected loses its selection and the item is selected. Several
// selected stay as they are, unless the item lies outside them and takeOutside is set: then it
// becomes the only one selected.
template <class T>
void SelectForDialog(T* item, const QList<T*>& selected, bool takeOutside)
{
    if (selected.size() >= 2 && (selected.contains(item) || !takeOutside))
        return;
    for (T* other : QList<T*>(selected))
        if (other != item)
            other->setIsSelected(false);
    item->setIsSelected(true);
}

// Unselects the hidden items of the list (live: taken first).
template <class T>
void UnselectHidden(const QList<T*>& selected)
{
    for (T* item : QList<T*>(selected))
        if (item->Hidden())
            item->setIsSelected(false);
}
}

// ---------------------------------------------------------------------------------------------
// Wiring

void frmMain::ConnectCanvasEvents(CanvasView* view)
{
    // Each event runs as a handler of its own: its errors end it with the program's box.
    auto run = [](const char* name, auto body) { RunHandler(Owner, QString::fromLatin1(name), body); };
    connect(view, &CanvasView::Click, this, [=, this](int i) { run("AddFlow1_Click", [&] { AddFlow1_Click(i); }); });
    connect(view, &CanvasView::GotFocus, this,
            [=, this](int i) { run("AddFlow1_afGotFocus", [&] { AddFlow1_afGotFocus(i); }); });
    connect(view, &CanvasView::AfterAddLink, this, [=, this](int i, CanvasLink* link) {
        run("AddFlow1_AfterAddLink", [&] { AddFlow1_AfterAddLink(i, link); });
    });
    connect(view, &CanvasView::AfterAddNode, this, [=, this](int i, CanvasNode* node) {
        run("AddFlow1_AfterAddNode", [&] { AddFlow1_AfterAddNode(i, node); });
    });
    connect(view, &CanvasView::AfterEdit, this,
            [=, this](int i) { run("AddFlow1_AfterEdit", [&] { AddFlow1_AfterEdit(i); }); });
    connect(view, &CanvasView::AfterMove, this,
            [=, this](int i) { run("AddFlow1_AfterMove", [&] { AddFlow1_AfterMove(i); }); });
    connect(view, &CanvasView::AfterResize, this,
            [=, this](int i) { run("AddFlow1_AfterResize", [&] { AddFlow1_AfterResize(i); }); });
    connect(view, &CanvasView::AfterSelect, this,
            [=, this](int i) { run("AddFlow1_AfterSelect", [&] { AddFlow1_AfterSelect(i); }); });
    connect(view, &CanvasView::AfterStretch, this,
            [=, this](int i) { run("AddFlow1_AfterStretch", [&] { AddFlow1_AfterStretch(i); }); });
    connect(view, &CanvasView::DblClick, this,
            [=, this](int i) { run("AddFlow1_DblClick", [&] { AddFlow1_DblClick(i); }); });
    connect(view, &CanvasView::Error, this, [=, this](int i, long number, const QString& description) {
        run("AddFlow1_Error", [&] { AddFlow1_Error(i, number, description); });
    });
    connect(view, &CanvasView::KeyDown, this, [=, this](int i, int key, int shift) {
        run("AddFlow1_KeyDown", [&] { AddFlow1_KeyDown(i, key, shift); });
    });
    connect(view, &CanvasView::KeyUp, this,
            [=, this](int i, int key, int shift) { run("AddFlow1_KeyUp", [&] { AddFlow1_KeyUp(i, key, shift); }); });
    connect(view, &CanvasView::MouseDown, this, [=, this](int i, int button, int shift, double x, double y) {
        run("AddFlow1_MouseDown", [&] { AddFlow1_MouseDown(i, button, shift, x, y); });
    });
    connect(view, &CanvasView::MouseMove, this, [=, this](int i, int button, int shift, double x, double y) {
        run("AddFlow1_MouseMove", [&] { AddFlow1_MouseMove(i, button, shift, x, y); });
    });
}

CanvasModel& frmMain::EventCanvas(int index)
{
    CanvasModel* canvas = AddFlow1(index);
    if (!canvas)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Slice %1 has no canvas").arg(index));
    return *canvas;
}

CanvasView& frmMain::EventView(int index)
{
    CanvasView* view = AddFlow1View(index);
    if (!view)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Slice %1 has no canvas").arg(index));
    return *view;
}

// ---------------------------------------------------------------------------------------------
// The events

void frmMain::AddFlow1_Click(int index)
{
    AddFlow1_AfterSelect(index);
    AddFlow1_afGotFocus(index);
}

void frmMain::AddFlow1_AfterAddLink(int index, CanvasLink* link)
{
    Q_UNUSED(link);
    clsSettings().Dirty = true;
    AddFlow1_afGotFocus(index);
}

void frmMain::AddFlow1_AfterAddNode(int index, CanvasNode* node)
{
    CanvasModel& canvas = EventCanvas(index);
    if (!node)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("No new node"));
    UndoGroup group = BeginAction(canvas);
    cLevels& levels = clsSettings().Levels();
    cGroups& groups = clsSettings().Groups();
    cLevels::ItemPtr level = levels.FirstSelectedLevel();
    if (!level)
        level = levels.Item(1);
    cGroups::ItemPtr first = groups.FirstSelectedGroup();
    if (!first)
        first = groups.Item(1);
    if (first)
        SetTag(*node, QStringLiteral("GROUP"), first->Key);
    if (level) {
        SetTag(*node, QStringLiteral("LEVEL"), level->Key);
        node->setFillColor(level->Color);
    }
    clsSettings().Dirty = true;
    AddFlow1_afGotFocus(index);
    group.End();
}

void frmMain::AddFlow1_AfterEdit(int index)
{
    Q_UNUSED(index);
    clsSettings().Dirty = true;
}

void frmMain::AddFlow1_AfterResize(int index)
{
    Q_UNUSED(index);
    clsSettings().Dirty = true;
}

void frmMain::AddFlow1_AfterStretch(int index)
{
    Q_UNUSED(index);
    clsSettings().Dirty = true;
}

void frmMain::AddFlow1_AfterSelect(int index)
{
    CanvasModel& canvas = EventCanvas(index);
    if (canvas.SelNodes().Count() > 0) {
        UnselectHidden(canvas.SelNodes().list());
        AddFlow1_afGotFocus(index);
    } else {
        // Hidden links leave the selection only when no node is selected.
        UnselectHidden(canvas.SelLinks().list());
    }
}

void frmMain::AddFlow1_DblClick(int index)
{
    CanvasNode* node = EventCanvas(index).SelectedNode();
    if (!node || GetTag(*node, QStringLiteral("HYPER")) != QStringLiteral("Yes"))
        return;
    for (const auto& link : clsSettings().Hyperlinks())
        if (link->Node == node->Key()) {
            FollowHyperlink(*link);
            return;
        }
}

void frmMain::FollowHyperlink(const cHyperlink& link)
{
    WaitCursor wait;
    frmMain* target = this;
    int tab = -1;
    if (!link.Map.isEmpty()) {
        target = DoOpen(link.Map, true);
        if (!target)
            return;
        tab = link.Slice;
    } else if (link.SliceKey.isEmpty()) {
        tab = link.Slice - 1;
    } else {
        for (int i = 0; i < SSTab().TabCount(); ++i)
            if (SSTab().TabKey(i) == link.SliceKey)
                tab = i;
    }
    if (tab < 0 || tab >= target->SSTab().TabCount())
        Raise(ErrNo::SubscriptOutOfRange,
              QStringLiteral("The hyperlink leads to a %1 that this %2 does not have.").arg(sSliceWord, sMapWord));
    target->SSTab().setTheTab(tab);
    target->show();
    target->raise();
    target->activateWindow();
}

void frmMain::AddFlow1_Error(int index, long number, const QString& description)
{
    // The view shows nothing of its own; a failed gesture is reported like any handler's error.
    Q_UNUSED(index);
    ShowErrorBox(AppError{number, QStringLiteral("Canvas"), description}, Owner, QStringLiteral("AddFlow1_Error"));
}

void frmMain::AddFlow1_KeyDown(int index, int keyCode, int shift)
{
    if (keyCode == KeyDelete)
        ConfirmDelete(EventCanvas(index));
    else if (keyCode == KeyShift && shift == ShiftDown)
        EventView(index).setShiftMode(true);
}

void frmMain::AddFlow1_KeyUp(int index, int keyCode, int shift)
{
    Q_UNUSED(shift);
    if (keyCode == KeyShift)
        EventView(index).setShiftMode(false);
}

void frmMain::ConfirmDelete(CanvasModel& canvas)
{
    // Each answer removes only what its question names: Yes to the nodes takes their links with
    // them, and the links still selected after that are asked about on their own. One undo step.
    const int style = MsgBoxStyle::YesNo + MsgBoxStyle::Question;
    UndoGroup group = BeginAction(canvas);
    bool removed = false;
    if (canvas.SelNodes().Count() > 0
        && Ui::get().MsgBox(QStringLiteral("Are you sure that you want to delete the select ") + sNodeWord
                                + QStringLiteral("s?\r\n\r\nNB This will remove ") + sLinkWord
                                + QStringLiteral("s that are attached to the ") + sNodeWord + QStringLiteral("s"),
                            style, sTitle)
            == MsgBoxResult::Yes) {
        canvas.removeItems(QList<CanvasNode*>(canvas.SelNodes().list()), {});
        removed = true;
    }
    if (canvas.SelLinks().Count() > 0
        && Ui::get().MsgBox(QStringLiteral("Are you sure that you want to delete the select ") + sLinkWord
                                + QStringLiteral("s?"),
                            style, sTitle)
            == MsgBoxResult::Yes) {
        canvas.removeItems({}, QList<CanvasLink*>(canvas.SelLinks().list()));
        removed = true;
    }
    group.End();
    if (removed)
        clsSettings().Dirty = true;
}

void frmMain::AddFlow1_MouseDown(int index, int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    if (button != RightButton)
        return;
    // The event's point is measured from the visible corner; the diagram point adds the scroll.
    CanvasView& view = EventView(index);
    const double atX = x + view.ScrollX();
    const double atY = y + view.ScrollY();
    if (CanvasNode* node = view.NodeAtPoint(atX, atY))
        ShowNodeProperties(node, x, y);
    else if (CanvasLink* link = view.LinkAtPoint(atX, atY))
        ShowLinkProperties(link);
}

void frmMain::AddFlow1_MouseMove(int index, int button, int shift, double x, double y)
{
    Q_UNUSED(index);
    Q_UNUSED(button);
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
}

// ---------------------------------------------------------------------------------------------
// Property dialogs and the date-node popup

void frmMain::ShowNodeProperties(CanvasNode* oNode, double X, double Y)
{
    PassUp("ShowNodeProperties", [&] {
        if (!oNode)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("No node"));
        CanvasModel& canvas = EventCanvas(SSTab().TheTab());
        // A node that cannot be selected is never selected here: a hidden one is left alone, a
        // timeline date node has its popup.
        if (!oNode->Selectable()) {
            if (!oNode->Hidden())
                OpenDateNodePopup(oNode, X, Y);
            return;
        }
        // A node outside a selection of several becomes the only one selected, so that the dialog
        // styles only it.
        SelectForDialog(oNode, canvas.SelNodes().list(), true);
        {
            frmNodeDialog dialog(this);
            {
                WaitCursor wait;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                dialog.AF = &canvas;
                dialog.oNode = oNode;
            }
            dialog.exec();
        }
        SSTab_Click();
        // The font combos follow the selection the click made and what the dialog changed.
        AddFlow1_afGotFocus(SSTab().TheTab());
    });
}

void frmMain::ShowLinkProperties(CanvasLink* oLink)
{
    PassUp("ShowLinkProperties", [&] {
        if (!oLink)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("No link"));
        CanvasModel& canvas = EventCanvas(SSTab().TheTab());
        frmLinkDialog dialog(this);
        {
            WaitCursor wait;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            SelectForDialog(oLink, canvas.SelLinks().list(), false);
            dialog.AF = &canvas;
            dialog.oLink = oLink;
            // The dialog changes the whole selection only when the clicked link belongs to it.
            const QList<CanvasLink*>& selected = canvas.SelLinks().list();
            if (LinkIsInCollection(oLink, selected))
                dialog.oLinks = selected;
        }
        dialog.exec();
        AddFlow1_afGotFocus(SSTab().TheTab());
    });
}

bool frmMain::NodeIsInCollection(const CanvasNode* oNode, const QList<CanvasNode*>& collection)
{
    return collection.contains(oNode);
}

bool frmMain::LinkIsInCollection(const CanvasLink* oLink, const QList<CanvasLink*>& collection)
{
    return collection.contains(oLink);
}

void frmMain::OpenDateNodePopup(CanvasNode* oNode, double X, double Y)
{
    CanvasModel& canvas = EventCanvas(SSTab().TheTab());
    CanvasView& view = EventView(SSTab().TheTab());
    int shown = 0;
    for (CanvasNode* month : LocateTimelineNodes(canvas))
        if (!month->Hidden())
            ++shown;
    // The last date node on show cannot be hidden.
    SmartMenuXP::ItemTable& items = SMXP.MenuItems;
    items.setEnabled(items.Key2ID(QStringLiteral("mnuTemplateNodeHide")), shown > 1);
    oDateNode = canvas.sharedNode(oNode);

    // Where the user clicked: the event's point is measured from the canvas's visible corner.
    const QPointF at = view.toViewport(QPointF(X + view.ScrollX(), Y + view.ScrollY()));
    SMXP.ShowPopup(QStringLiteral("mnuTemplateNode"), view.viewport()->mapToGlobal(at.toPoint()), this)
        ->setObjectName(QStringLiteral("SMXP"));
}
