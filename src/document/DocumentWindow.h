#pragma once
// What the document code asks of the window that shows a map. The main window implements it;
// the document layer never reaches a window any other way.
#include <QSizeF>
#include <QString>
#include <QStringList>

class CanvasModel;
class clsfrmMain;

// The slice tabs of a window: the current tab and tab keys count from 0, captions from 1.
class SliceTabStrip {
public:
    virtual ~SliceTabStrip() = default;
    virtual int TabCount() const = 0;
    // Removes tabs from the end, or adds empty ones there, until there are that many.
    virtual void setTabCount(int count) = 0;
    // Adds a tab at the end for each caption, in one go; the current tab stays.
    virtual void addTabs(const QStringList& captions) = 0;
    // The current tab; selecting one acts as a click on it.
    virtual int TheTab() const = 0;
    virtual void setTheTab(int index) = 0;
    // The current tab's caption.
    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString TabCaption(int position) const = 0;
    // The tab's key, made (a new GUID) the first time it is asked for.
    virtual QString TabKey(int index) = 0;
};

class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;
    // The window's document state.
    virtual clsfrmMain& clsSettings() = 0;
    // The text of the status bar panel that tells what the program is doing; "" clears it.
    virtual void DoStatus(const QString& text) = 0;
    // The progress bar of the status bar, from 0 to 100.
    virtual void setProgress(int percent) = 0;
    // Shows or hides the timeline nodes of the canvas as this window's View > Timeline check says.
    virtual void ShowHideTimelineNodes(CanvasModel* canvas) = 0;

    // --- What the timeline asks of the window (the dirty flag is clsSettings().Dirty) ---
    // The canvas of the selected slice tab; nullptr while the window shows none.
    virtual CanvasModel* CurrentCanvas() = 0;
    // Whether View > Timeline is checked, that is the timeline is to be shown.
    virtual bool TimelineChecked() = 0;
    // The size, in twips, of the control that shows the canvas in this window (not the size of
    // the diagram inside it): the timeline lays its rows and columns out against its edges.
    virtual QSizeF CanvasSize(const CanvasModel& canvas) = 0;

    // --- What the property dialogs and the timeline setup ask of the window ---
    // Gives every node of the current slice that is on a level of the document that level's colour
    // as its fill colour; other nodes keep theirs. Marks nothing changed.
    virtual void DoFixColors() = 0;

    // --- What loading and saving a map ask of the window ---
    // The canvases, one per slice: canvas i shows slice i and tab i; canvas 0 always exists.
    virtual int CanvasCount() const = 0;
    // The canvas at the index; nullptr when there is none.
    virtual CanvasModel* AddFlow1(int index) = 0;
    // Makes a new, empty canvas at the next index (CanvasCount()) and returns it.
    virtual CanvasModel& LoadCanvas() = 0;
    // Removes the canvas with the highest index; canvas 0 stays.
    virtual void UnloadLastCanvas() = 0;
    virtual SliceTabStrip& SSTab() = 0;
    // The window's title bar text.
    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Gives the canvas the application's default node looks (the default-node files).
    virtual void LoadDefaults(CanvasModel& canvas) = 0;
    // Refills the group and level filter combos from the document.
    virtual void LoadCombos() = 0;
    // Lays the window out again.
    virtual void DoResize() = 0;
    // Shows the canvas of the current tab, as a click on that tab does.
    virtual void ClickTab() = 0;
    // What follows a move of the selected nodes of canvas index by the user: their links are
    // placed again on their nodes, and the document is marked changed.
    virtual void AddFlow1_AfterMove(int index) = 0;
    // Puts the path at the head of the recent-files list.
    virtual void AddRecentFile(const QString& path) = 0;
    // Sets the check mark of a menu item, by its key ("mnuViewSnapGrid").
    virtual void setMenuChecked(const QString& key, bool checked) = 0;
    // Draws the menu bar again; Refresh repaints the whole window.
    virtual void DrawMenuBar() = 0;
    virtual void Refresh() = 0;
    // True while a load or save runs in the window: commands, toolbars and closing wait.
    virtual bool Busy() const = 0;
    virtual void setBusy(bool busy) = 0;
};
