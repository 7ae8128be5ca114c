// The main toolbar, the format toolbar and the font combos. The main toolbar's buttons run their
// menu commands (undo and redo too: every undo and redo marks the map changed alike); the format
// toolbar and the combos change the selected items of the current slice directly, each press one
// undo step that marks the map changed.
#include "frmMain.h"

#include "AppError.h"
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasView.h"
#include "Handler.h"
#include "NodeCollection.h"
#include "SelectionList.h"
#include "Ui.h"
#include "arrange.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"
#include "vocabulary.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QToolBar>

#include <cmath>

namespace {
void UnknownKey(const QString& key)
{
    Ui::get().MsgBox(QStringLiteral("Unknow Key ") + key, MsgBoxStyle::OKOnly, sTitle);
}

CanvasModel& Current(frmMain& w)
{
    CanvasModel* canvas = w.CurrentCanvas();
    if (!canvas)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
    return *canvas;
}

// Changes the font of each selected node, then of each selected link, and draws it again.
template <class Change>
void ChangeSelectedFonts(CanvasModel& canvas, Change change)
{
    const auto apply = [&](auto* item) {
        ::Font font = item->Font();
        change(font);
        item->setFont(font);
        item->Redraw();
    };
    for (CanvasNode* node : canvas.SelNodes().items())
        apply(node);
    for (CanvasLink* link : canvas.SelLinks().items())
        apply(link);
}

// A font combo's choice for the selected items, as one undo step that marks the map changed;
// with nothing selected nothing changes, not even the font of new nodes.
template <class Change>
void ChangeFontsFromCombo(frmMain& w, Change change)
{
    CanvasModel& canvas = Current(w);
    if (canvas.SelNodes().Count() == 0 && canvas.SelLinks().Count() == 0)
        return;
    UndoGroup step = BeginAction(canvas);
    ChangeSelectedFonts(canvas, change);
    w.clsSettings().Dirty = true;
}

// The horizontal part of each selected node's alignment becomes h (0 left, 1 right, 2 centre);
// the vertical part stays. A value outside 0 to 8 is kept.
void AlignSelected(CanvasModel& canvas, int h)
{
    for (CanvasNode* node : canvas.SelNodes().items()) {
        const int a = node->Alignment();
        if (a >= 0 && a <= 8)
            node->setAlignment(3 * h + a % 3);
        node->Redraw();
    }
}

void ZOrderSelected(CanvasModel& canvas, int where)
{
    for (CanvasNode* node : canvas.SelNodes().items())
        node->setZOrderPos(where);
    for (CanvasLink* link : canvas.SelLinks().items())
        link->setZOrderPos(where);
}

// The timeline's month nodes made longer or shorter by the factor, along the timeline's run.
void StretchTimeline(CanvasModel& canvas, double factor)
{
    CanvasNode* look = LocateTimeLineTemplateNode(canvas, false);
    if (!look)
        return;
    if (GetTag(canvas, QStringLiteral("TM_ALIGN")).isEmpty())
        SetTag(canvas, QStringLiteral("TM_ALIGN"), QStringLiteral("4"));
    const int align = GetTag(canvas, QStringLiteral("TM_ALIGN")).toInt();
    if (align >= 2 && align <= 4)
        look->setWidth(look->Width() * factor);
    else
        look->setHeight(look->Height() * factor);
    UpdateTimeLineNodes(canvas, true);
}
}

void frmMain::tlbMain_ButtonClick(QAction* button)
{
    static const QHash<QString, QString> menuKeys = {
        {QStringLiteral("NEW"), QStringLiteral("mnuFileNew")},   {QStringLiteral("OPEN"), QStringLiteral("mnuFileOpen")},
        {QStringLiteral("SAVE"), QStringLiteral("mnuFileSave")}, {QStringLiteral("CUT"), QStringLiteral("mnuEditCut")},
        {QStringLiteral("COPY"), QStringLiteral("mnuEditCopy")}, {QStringLiteral("PASTE"), QStringLiteral("mnuEditPaste")},
        {QStringLiteral("UNDO"), QStringLiteral("mnuEditUndo")}, {QStringLiteral("REDO"), QStringLiteral("mnuEditRedo")},
        {QStringLiteral("PRINT"), QStringLiteral("mnuFilePrint")},
    };
    const QString key = button->objectName();
    if (menuKeys.contains(key))
        SmartMenuXP1_Click(SmartMenuXP1a.MenuItems.Key2ID(menuKeys.value(key)));
    else
        UnknownKey(key);
}

void frmMain::tlbFormat_ButtonClick(QAction* button)
{
    // Every press marks the map changed, whether or not it changes anything.
    clsSettings().Dirty = true;
    CanvasModel& canvas = Current(*this);
    UndoGroup step = BeginAction(canvas);
    const QString key = button->objectName();
    if (key == QLatin1String("NEW")) {
        QAction* first = button->menu() ? button->menu()->actions().value(0) : nullptr;
        if (!first)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("The new-node button has no shapes"));
        tlbFormat_ButtonMenuClick(first);
    } else if (key == QLatin1String("LEFT")) {
        AlignSelected(canvas, 0);
    } else if (key == QLatin1String("RIGHT")) {
        AlignSelected(canvas, 1);
    } else if (key == QLatin1String("CENTER")) {
        AlignSelected(canvas, 2);
    } else if (key == QLatin1String("BOLD")) {
        ChangeSelectedFonts(canvas, [](::Font& f) { f.Bold = !f.Bold; });
    } else if (key == QLatin1String("ITALIC")) {
        ChangeSelectedFonts(canvas, [](::Font& f) { f.Italic = !f.Italic; });
    } else if (key == QLatin1String("ULINE")) {
        ChangeSelectedFonts(canvas, [](::Font& f) { f.Underline = !f.Underline; });
    } else if (key == QLatin1String("FRONT")) {
        ZOrderSelected(canvas, 0);
    } else if (key == QLatin1String("BACK")) {
        ZOrderSelected(canvas, 1);
    } else if (key == QLatin1String("DISPLAY")) {
        canvas.setSecondTextsShown(button->isChecked());
    } else if (key == QLatin1String("EXPAND")) {
        StretchTimeline(canvas, 1.1);
    } else if (key == QLatin1String("COMPRESS")) {
        StretchTimeline(canvas, 0.9);
    } else {
        UnknownKey(key);
    }
}

void frmMain::tlbFormat_ButtonMenuClick(QAction* item)
{
    CanvasModel& canvas = Current(*this);
    UndoGroup step = BeginAction(canvas);
    DoSelectAll(canvas, false);
    CanvasNode* node = canvas.Nodes().Add(0, 0, 1300, 1300);
    node->setShape(int(std::nearbyint(Val(item->property("Tag").toString()))));
    node->setIsSelected(true);
    // As if the node had been drawn: it takes the group, level and colour of new nodes, and the
    // map is marked changed.
    AddFlow1_AfterAddNode(SSTab().TheTab(), node);
    // The new node is in view, and what the user types next is its text.
    if (CanvasView* view = AddFlow1View(SSTab().TheTab())) {
        view->ensureVisible(node);
        view->setFocus(Qt::OtherFocusReason);
    }
}

void frmMain::SyncDisplayButton()
{
    QAction* button = ToolbarButton(tlbFormat, QStringLiteral("DISPLAY"));
    CanvasModel* canvas = CurrentCanvas();
    if (button && canvas)
        button->setChecked(canvas->SecondTextsShown());
}

void frmMain::cboFont_Click()
{
    if (!cboFont->property("Tag").toString().isEmpty())
        return;
    const QString name = cboFont->currentText();
    ChangeFontsFromCombo(*this, [&](::Font& f) { f.Name = name; });
}

void frmMain::cboFontSize_Click()
{
    if (!cboFont->property("Tag").toString().isEmpty())
        return;
    const double size = std::nearbyint(Val(cboFontSize->currentText()));
    ChangeFontsFromCombo(*this, [&](::Font& f) { f.setSize(size); });
}

void frmMain::ConnectFormatControls()
{
    const auto handler = [this](const QString& name, void (frmMain::*click)()) {
        return [this, name, click] {
            // A field that loses the keyboard while its window is destroyed chooses nothing.
            if (!Windows().contains(this))
                return;
            RunHandler(QStringLiteral("frmMain"), name, [&] { (this->*click)(); });
        };
    };
    connect(cboFont, &QComboBox::activated, this, handler(QStringLiteral("cboFont_Click"), &frmMain::cboFont_Click));
    connect(cboFontSize, &QComboBox::activated, this,
            handler(QStringLiteral("cboFontSize_Click"), &frmMain::cboFontSize_Click));
}

QAction* frmMain::ToolbarButton(QToolBar* toolbar, const QString& key) const
{
    for (QAction* button : toolbar->actions())
        if (button->objectName() == key)
            return button;
    return nullptr;
}

bool frmMain::FormatButtonValue(const QString& key) const
{
    QAction* button = ToolbarButton(tlbFormat, key);
    return button && button->isChecked();
}

void frmMain::ClickFormatButton(const QString& sKey)
{
    PassUp("ClickFormatButton", [&] {
        QAction* button = ToolbarButton(tlbFormat, sKey);
        if (!button)
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The format toolbar has no button ") + sKey);
        if (button->isCheckable())
            button->setChecked(!button->isChecked());
        RunHandler(QStringLiteral("frmMain"), QStringLiteral("tlbFormat_ButtonClick"),
                   [&] { tlbFormat_ButtonClick(button); });
    });
}
