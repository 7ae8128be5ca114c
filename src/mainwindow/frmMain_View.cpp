// The View menu's commands: grid and snapping, zoom and background of the current slice, the
// timeline and its settings, the default node, the level and group lists and the start-up offer.
// Grid, snapping, zoom and showing the timeline leave the map unchanged; a new background, and a
// level or group list closed with OK, mark it changed.
#include "menucommands.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasPicture.h"
#include "Ui.h"
#include "arrange.h"
#include "clsfrmMain.h"
#include "defaultnodes.h"
#include "files.h"
#include "frmGroups.h"
#include "frmLevels.h"
#include "frmMain.h"
#include "frmTimelineSetup.h"
#include "showhide.h"
#include "startup.h"
#include "tags.h"
#include "timelinenodes.h"
#include "vocabulary.h"

#include <cmath>

CanvasModel& CurrentCanvasOf(frmMain& w)
{
    CanvasModel* canvas = w.CurrentCanvas();
    if (!canvas)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
    return *canvas;
}

int SliceArrangement(const CanvasModel& canvas)
{
    const double value = std::nearbyint(Val(GetTag(canvas, Timeline::TmAlign)));
    // Far outside the arrangements 0 to 4 every value means the same: none of them.
    return int(std::clamp(value, -1e6, 1e6));
}

namespace {
void Zoom(frmMain& w, int percent)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    canvas.setxZoom(percent);
    canvas.setyZoom(percent);
}

// The picture in the file, decoded once to be sure it can be shown: a file that holds none, or one
// too large to decode, raises naming the file.
CanvasPicture BackgroundPicture(const QString& path)
{
    const QString cannot = QStringLiteral("'%1' cannot be shown as a background picture: %2").arg(path);
    CanvasPicture picture;
    try {
        picture = CanvasPicture::fromFile(path);
    } catch (AppError& e) {
        Raise(e.Number, cannot.arg(e.Description));
    }
    if (picture.image().isNull())
        Raise(ErrNo::InvalidPicture, cannot.arg(QStringLiteral("it is too large to be decoded.")));
    return picture;
}

// The timeline setup window on the slice's marker node of its mode, shown modally.
void ShowTimelineSetup(CanvasModel& canvas, CanvasNode* templateNode, bool asTemplate, QWidget* owner)
{
    frmTimelineSetup setup(owner);
    if (asTemplate)
        setup.RunAsTemplate();
    else
        setup.RunAsTimeline();
    setup.oTemplateNode = templateNode;
    setup.AF = &canvas;
    setup.exec();
}

// A list editor over one of the document's collections; the map is changed when it closes with OK.
template <class Editor, class Collection>
void EditList(frmMain& w, Collection* Editor::*member, Collection& collection)
{
    Editor editor(&w);
    editor.*member = &collection;
    if (editor.exec() == QDialog::Accepted)
        w.clsSettings().Dirty = true;
}
}

void frmMain::SyncGridChecks()
{
    if (CanvasModel* canvas = CurrentCanvas()) {
        setMenuChecked(QStringLiteral("mnuViewGrid"), canvas->GridLines());
        setMenuChecked(QStringLiteral("mnuViewSnapGrid"), canvas->SnapToGrid());
    }
}

void ViewGrid(frmMain& w) { CurrentCanvasOf(w).setGridLines(w.MenuChecked(QStringLiteral("mnuViewGrid"))); }
void ViewSnapGrid(frmMain& w) { CurrentCanvasOf(w).setSnapToGrid(w.MenuChecked(QStringLiteral("mnuViewSnapGrid"))); }
void ViewZoom100(frmMain& w) { Zoom(w, 100); }
void ViewZoom150(frmMain& w) { Zoom(w, 150); }
void ViewZoom75(frmMain& w) { Zoom(w, 75); }
void ViewZoomFit(frmMain& w) { Zoom(w, 0); }

void ViewBackgroundColor(frmMain& w)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    const long color = Ui::get().ShowColorDialog(&w, true, long(canvas.BackColor()));
    if (color == -1)
        return;
    canvas.setBackColor(OleColor(color));
    w.clsSettings().Dirty = true;
}

void ViewBackgroundPicture(frmMain& w)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    int index = 0;
    const QString path = Ui::get().ShowOpenFileDialog(QStringLiteral("All Picture Files|*.jpg;*.jpeg;*.bmp"),
                                                      QStringLiteral("*.jpg"), GetMyDocuments(), 528388, &w, index);
    if (path.isEmpty())
        return;
    canvas.setPicture(BackgroundPicture(path));
    w.clsSettings().Dirty = true;
}

void ViewBackgroundClear(frmMain& w)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    canvas.setBackColor(RGB(255, 255, 255));
    canvas.setPicture(CanvasPicture());
    w.clsSettings().Dirty = true;
}

void ViewTimeline(frmMain& w) { w.ShowHideTimelineNodes(nullptr); }

void ViewTimelineSetup(frmMain& w)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    ShowTimelineSetup(canvas, LocateTimeLineTemplateNode(canvas, true), false, &w);
    ArrangeTimeLineNodes(canvas, SliceArrangement(canvas));
}

void ViewDefaultNode(frmMain& w)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    ShowTimelineSetup(canvas, LocateTemplateNode(canvas, true), true, &w);
    ApplyDefaults(canvas);
}

void ViewLevels(frmMain& w)
{
    EditList(w, &frmLevels::cLevels, w.clsSettings().Levels());
    w.LoadLevelCombo();
    w.ssDBLevels_CloseUp();
    w.DoFixColors();
}

// The filter runs again after the group list; colours stay as they are.
void ViewGroups(frmMain& w)
{
    EditList(w, &frmGroups::cGroups, w.clsSettings().Groups());
    w.LoadGroupCombo();
    w.ssDBLevels_CloseUp();
}

void ViewStartup(frmMain& w) { SetStartupPrompt(w.MenuChecked(QStringLiteral("mnuViewStartup"))); }
