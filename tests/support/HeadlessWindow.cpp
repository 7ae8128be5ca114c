/*
 * Gives the document code a window with no screen that records what it is asked for. The slice
 * canvases live in canvases, and the Tabs strip reads and moves currentTab. Timeline and defaults
 * work is passed to the free procedures of the same name, while counters and lists record each
 * call.
 */
#include "HeadlessWindow.h"

#include "CanvasModel.h"
#include "anchoring.h"
#include "canvasops.h"
#include "defaultnodes.h"
#include "keys.h"
#include "showhide.h"
#include "tags.h"
#include "undo.h"

// It starts with one canvas so that currentTab 0 already has a current canvas.
HeadlessWindow::HeadlessWindow(QObject* parent) : QObject(parent) { AddCanvas(); }

HeadlessWindow::~HeadlessWindow() = default;

CanvasModel* HeadlessWindow::AddCanvas()
{
    auto* canvas = new CanvasModel(this);
    canvases.append(canvas);
    return canvas;
}

void HeadlessWindow::DoStatus(const QString& text)
{
    statusTexts.append(text);
    // The text is recorded before onStatus runs, so the callback already finds it in statusTexts.
    if (onStatus)
        onStatus(text);
}

void HeadlessWindow::ShowHideTimelineNodes(CanvasModel* canvas) { ::ShowHideTimelineNodes(*this, canvas); }

// The result is nullptr when currentTab is past the last canvas, for example after more tabs than
// canvases were made.
CanvasModel* HeadlessWindow::CurrentCanvas() { return canvases.value(currentTab, nullptr); }

void HeadlessWindow::DoFixColors()
{
    if (CanvasModel* canvas = CurrentCanvas())
        FixLevelColors(*canvas, document.Levels());
}

void HeadlessWindow::Tabs::setTabCount(int count)
{
    // captions and keys always shrink and grow together, so a tab index means the same in both.
    while (captions.size() > count) {
        captions.removeLast();
        keys.removeLast();
    }
    while (captions.size() < count) {
        captions.append(QString());
        keys.append(QString());
    }
}

void HeadlessWindow::Tabs::setTheTab(int index)
{
    if (index < 0 || index >= TabCount())
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("TabStrip"));
    // currentTab is set before ClickTab, so the click handler sees the new tab.
    w_.currentTab = index;
    w_.ClickTab();
}

QString HeadlessWindow::Tabs::TabKey(int index)
{
    if (index < 0 || index >= TabCount())
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("TabStrip"));
    // The key is made on first read and kept, so every later read of that tab gives the same key.
    if (keys[index].isEmpty())
        keys[index] = GetGUID();
    return keys[index];
}

void HeadlessWindow::UnloadLastCanvas()
{
    // The first canvas is never unloaded.
    if (canvases.size() > 1)
        delete canvases.takeLast();
}

void HeadlessWindow::LoadDefaults(CanvasModel& canvas)
{
    ++loadDefaults;
    ::LoadDefaults(canvas);
}

void HeadlessWindow::AddFlow1_AfterMove(int index)
{
    CanvasModel* canvas = AddFlow1(index);
    if (canvas && !canvas->SelNodes().list().isEmpty()) {
        UndoGroup step = BeginAction(*canvas);
        const int arrangement = GetTag(*canvas, QStringLiteral("TM_ALIGN")).toInt();
        for (CanvasNode* node : canvas->SelNodes().list())
            AdjustLinks(*node, arrangement >= 2 && arrangement <= 4);
    }
    // The document is marked changed even when there is no such canvas or no selection.
    document.Dirty = true;
}

void HeadlessWindow::AddRecentFile(const QString& path)
{
    // Removing before prepending moves a path already in the list to the front instead of
    // duplicating it.
    recentFiles.removeAll(path);
    recentFiles.prepend(path);
}

void HeadlessWindow::ClickFormatButton(const QString& key)
{
    if (key != QLatin1String("DISPLAY"))
        return;
    display = !display;
    CurrentCanvas()->setSecondTextsShown(display);
    document.Dirty = true;
}
