#pragma once
// The main window: one per open map. It owns the map's document state, one canvas per slice
// (the canvases are its QObject children, so the canvas operations find their window), the slice
// tabs, the menus with the command table behind them, the toolbars, the filter and font combos,
// the templates bar and the status bar with its progress bar.
//
// A window is made and loaded by its constructor and shown by whoever made it. Every loaded
// window counts once as a user of the shared resource form; the count drops only when a close
// goes ahead. Closing a window never closes another; the process ends with its last window.
//
// The class is split by concern: frmMain.cpp (loading, layout, closing, what the document code
// asks of a window), frmMain_Menus.cpp (command table and window menu), frmMain_Slices.cpp (tabs
// and canvases), frmMain_Templates.cpp (templates bar), frmMain_Commands.cpp (where menu choices
// and toolbar presses arrive), frmMain_Canvas.cpp (the canvases' events and the property dialogs
// and popup a right click opens).
#include "DocumentWindow.h"
#include "SmartMenuXP.h"
#include "cSlice.h"
#include "clsTabStrip.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class CanvasLink;
class CanvasModel;
class CanvasNode;
class CanvasView;
class CheckListCombo;
class cHyperlink;
class QAction;
class QComboBox;
class QLabel;
class QListWidgetItem;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolBox;
class clsfrmMain;

class frmMain : public QMainWindow, public DocumentWindow {
    Q_OBJECT
    // The dispatcher's tests give it keys no menu item carries.
    friend class TestDispatcher;

public:
    // Makes and loads a window; the caller shows it.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Every loaded main window, in the order they were made.
    static QList<frmMain*> Windows();

    // --- Document state, slices and canvases ---
    clsfrmMain& clsSettings() override;
    clsTabStrip& SSTab() override;
    int CanvasCount() const override;
    // The canvas of slice index; nullptr when there is none.
    CanvasModel* AddFlow1(int index) override;
    // The view that shows canvas index; nullptr when there is none.
    CanvasView* AddFlow1View(int index) const;
    // A new, empty canvas at the next index; its view joins the others, behind them, when a tab
    // is next selected.
    CanvasModel& LoadCanvas() override;
    // Removes the canvas with the highest index; canvas 0 stays.
    void UnloadLastCanvas() override;
    CanvasModel* CurrentCanvas() override;
    QSizeF CanvasSize(const CanvasModel& canvas) override;
    // Brings the current slice's canvas to the front and sets View > Timeline after whether the
    // slice shows its timeline.
    void SSTab_Click();
    void ClickTab() override;
    void ShowHideTimelineNodes(CanvasModel* canvas) override;
    bool TimelineChecked() override;
    void LoadDefaults(CanvasModel& canvas) override;
    // The links of the selected nodes of canvas index that end at timeline days are anchored
    // again, and the map is marked changed.
    void AddFlow1_AfterMove(int index) override;
    // Shows the font of the canvas's selected node, else link, else its default font in the
    // font combos.
    void AddFlow1_afGotFocus(int index);

    // --- Canvas events ---
    // Every canvas view's events arrive here with the canvas's index (connected as each canvas
    // is made). The handlers keep the document in step with the drawing: the After... events
    // mark the map changed, new nodes get the default group, level and colour, hidden items
    // leave the selection, Delete asks before it removes, a double click follows the node's
    // hyperlink and a right click opens the properties of what lies under the mouse.
    void AddFlow1_Click(int index);
    void AddFlow1_AfterAddLink(int index, CanvasLink* link);
    // Also the toolbar's new-node command: the node gets the first selected (else first) group
    // and level, and the level's colour, as one undo step; the map is marked changed.
    void AddFlow1_AfterAddNode(int index, CanvasNode* node);
    void AddFlow1_AfterEdit(int index);
    void AddFlow1_AfterResize(int index);
    void AddFlow1_AfterSelect(int index);
    void AddFlow1_AfterStretch(int index);
    void AddFlow1_DblClick(int index);
    // A failed gesture: shown in the program's error box, never dropped.
    void AddFlow1_Error(int index, long number, const QString& description);
    void AddFlow1_KeyDown(int index, int keyCode, int shift);
    void AddFlow1_KeyUp(int index, int keyCode, int shift);
    // x, y: twips from the top left corner of the visible part of the canvas.
    void AddFlow1_MouseDown(int index, int button, int shift, double x, double y);
    void AddFlow1_MouseMove(int index, int button, int shift, double x, double y);
    // The node properties dialog on oNode (of the current slice), or for a timeline date node
    // the date-node popup at X, Y (twips from the top left corner of the visible part).
    void ShowNodeProperties(CanvasNode* oNode, double X, double Y);
    // The link properties dialog on oLink; it changes every selected link when oLink is one.
    void ShowLinkProperties(CanvasLink* oLink);
    // Whether the collection holds that very item.
    static bool NodeIsInCollection(const CanvasNode* oNode, const QList<CanvasNode*>& collection);
    static bool LinkIsInCollection(const CanvasLink* oLink, const QList<CanvasLink*>& collection);
    // The date node the date-node popup was last opened on. It may have gone since: it is gone
    // when it no longer locks or has no canvas (model() is nullptr).
    std::weak_ptr<CanvasNode> oDateNode;

    // --- Status, caption, layout ---
    void DoStatus(const QString& sText) override;
    void setProgress(int percent) override;
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    void DoResize() override;
    void DrawMenuBar() override;
    void Refresh() override;
    bool Busy() const override { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }

    // --- Menus ---
    // Fills the command table and the timeline node popup table.
    void BuildMenus();
    // The check mark of a command, in the command table and in the window menu alike.
    void setMenuChecked(const QString& key, bool checked) override;
    bool MenuChecked(const QString& key) const;
    // The window-menu item of that name ("mnuFileOpen", "mnuFileMRU(0)"), or nullptr.
    QAction* MenuItem(const QString& name) const;
    void AddRecentFile(const QString& path) override;

    // --- Edit, View, Layout and Help commands (menucommands.h), the timeline node popup ---
    // A choice in the timeline node popup SMXP, by the item's number in SMXP's table.
    void SMXP_Click(int ID);
    // View > Grid Lines and Snap to Grid show the current slice's settings.
    void SyncGridChecks();

    // --- Toolbars and filter ---
    // The button of the main or format toolbar with the key, or nullptr.
    QAction* ToolbarButton(QToolBar* toolbar, const QString& key) const;
    bool FormatButtonValue(const QString& key) const;
    void ClickFormatButton(const QString& sKey);
    void LoadCombos() override;
    // Paints the nodes of the current slice in their level's colour; marks nothing changed.
    void DoFixColors() override;
    // An entry chosen in a font combo: the selected items of the current slice take its font
    // name or size, unless the combos are being filled from code.
    void cboFont_Click();
    void cboFontSize_Click();

private:
    // The font combos reach their handlers; called as the toolbars are built.
    void ConnectFormatControls();
    // The second-text display button shows whether the current slice shows its second texts:
    // each slice shows them or not on its own, and undo and redo switch them with the rest.
    void SyncDisplayButton();

public:

    // --- Templates bar ---
    // True while the templates-bar question is still asked.
    bool RHSPrompt();
    // View > Show Template Prompt of every window ticked while the question is still asked; run
    // wherever the answer may have been stored or forgotten.
    static void ShowRHSPromptInEveryWindow();
    void LoadRadBar(bool bRebuild = false);
    // A click on an item of the templates bar: the file opens in its program, or the template
    // fills the current slice or a new one.
    void RB_ItemClick(QListWidgetItem* item);
    // File > Save As Template: the current slice becomes a template in every window's bar.
    void ShowSaveAsTemplate();

    // --- Opening ---
    frmMain* DoOpen(const QString& sFilename = {}, bool bNewWindow = false);

    // The per-window set-up: shared resources, one tab, document state, placement.
    void Initialize();
    // Loads the map file of the document path (DoLoad). A load that fails part of the way
    // leaves nothing of the file: the window holds an empty untitled map, as a new window does.
    void LoadMap();

    // --- Slice editing (frmMain_Slices.cpp) ---
    // The slice list editor, shown; then the tabs and canvases follow the list it gives back.
    void DoEditSlices();
    // The editor driven unseen: a new last slice named as the user types (none when the name is
    // left empty; the current tab stays), a new name for the current slice, or the current slice
    // deleted after the user confirms. The prompts reach the user as in the shown editor.
    void DoInsertSlice();
    void DoRenameSlice();
    void DoDeleteSlice();
    // Puts the window's slices in the order of an edited slice list: canvases move whole (with
    // their background, tag list, grid, zoom and undo history), each tab keeps its key, deleted
    // slices go, rows without a key become empty slices, hyperlinks follow. A list that does not
    // describe the slices raises 5 and changes nothing. Marks the map changed.
    void RebuildSlices(const QList<cSlice>& rows);
    // The slices as the editor takes them: one row per tab, in tab order, keyed by tab key.
    QList<cSlice> SliceList();

    // --- Group and level filter (frmMain_Filter.cpp) ---
    // Refill one filter list from the document's groups or levels.
    void LoadGroupCombo();
    void LoadLevelCombo();
    // A filter list closed: the filter runs over every slice.
    void ssDBGroups_CloseUp();
    void ssDBLevels_CloseUp();

    // Controls other code reaches by name.
    SmartMenuXP SmartMenuXP1a;
    SmartMenuXP SMXP;
    QToolBar* tlbMain = nullptr;
    QToolBar* tlbFormat = nullptr;
    QComboBox* cboFont = nullptr;
    QComboBox* cboFontSize = nullptr;
    QWidget* picGroups = nullptr;
    QWidget* picLevels = nullptr;
    CheckListCombo* ssDBGroups = nullptr;
    CheckListCombo* ssDBLevels = nullptr;
    QSplitter* SSSplitter1 = nullptr;
    QToolBox* RB = nullptr;
    QWidget* picRHS = nullptr;
    QTabBar* SSTab_ctl = nullptr;
    QStatusBar* staMain = nullptr;
    QLabel* DOING = nullptr;
    QProgressBar* prg1 = nullptr;
    QTimer* tmrResize = nullptr;
    // Fills the templates bar that was opened, once the click is over.
    QTimer* tmrBar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Design: the controls as every window starts.
    void BuildWindow();
    void BuildToolbars();
    // The command tests run keys through the dispatcher as the menus do.
    friend struct CommandTestAccess;
    void BuildStatusBar();
    void BuildSlicePanel();

    void Form_Load();
    // The caption, first canvas and filter of a window whose map is untitled and empty.
    void ShowUntitledMap();
    // Drops the map the window holds, with its slices and document state, for an empty untitled
    // one.
    void ClearMap();
    // Every slice's view at its top-left corner: a map opens so, whatever its zooms and wherever
    // the views were scrolled before.
    void ScrollSlicesHome();
    // A new document state. A blank map that cannot be read (its journal refused, say) costs only
    // its default groups and levels, so that the window is whole: the reason is shown in the
    // window's loading box when asked.
    std::unique_ptr<clsfrmMain> NewDocumentState(bool showWhyNoDefaults);
    void Form_Resize();
    void tmrResize_Timer();
    void Form_QueryUnload(bool& cancel);
    void Form_Unload();

    // Slice editing: mode 0 shows the editor, 1 to 3 press New, Edit or Delete unseen, then OK.
    void DoEditSlices(short mode);
    // A row of a filter list was clicked: its tick and its member's Selected flag flip.
    void ssDBGroups_Click(int row);
    void ssDBLevels_Click(int row);
    void ConnectFilter();

    // Saves the map for the close question; false when it was not saved.
    bool SaveForClose();

    // A bar of the templates bar was opened: its folder is read shortly, once.
    void RB_BarClick(int index);
    void tmrBar_Timer();

    // Where choices and presses arrive.
    void MenuItemChosen(QAction* item);
    void SmartMenuXP1_Click(int ID);
    void tlbMain_ButtonClick(QAction* button);
    void tlbFormat_ButtonClick(QAction* button);
    void tlbFormat_ButtonMenuClick(QAction* item);

    // Menu steps of the loading.
    void ApplyVocabularyToMenu();
    void EnablePrintItems();
    void LoadRecentFileItems();
    void SyncWindowMenuChecks();

    std::unique_ptr<clsfrmMain> m_settings;
    std::unique_ptr<clsTabStrip> m_tabs;
    QStackedWidget* m_canvasStack = nullptr;
    // The views of the canvases made since a tab was last selected, hidden and outside the
    // panel until then.
    QWidget* m_newViews = nullptr;
    // Puts the new views into the panel, behind the others, in the order they were made.
    void PlaceNewViews();
    QObject* m_canvasOwner = nullptr; // the canvases' parent, a child of the window
    QList<CanvasModel*> m_canvases;
    QList<CanvasView*> m_views;
    bool m_busy = false;
    bool m_usesPics = false;

    // The status bar is drawn at once when a beat of the Ui service's clock has passed since it
    // was last drawn so, and for a text not drawn in the present beat; otherwise what changed is
    // drawn with the window's next paint. The texts each slice of a long load or save writes
    // again and again thus draw it a few times a second, not for every slice. text: the new
    // status text, none for a change of the progress bar.
    bool StatusBarDue(const QString* text);
    bool m_statusDrawn = false;
    qint64 m_statusBeat = 0;        // when the present beat began
    QStringList m_statusBeatTexts;  // the texts drawn in it

    // Canvas events: the view's signals to the handlers, each run as an event handler.
    void ConnectCanvasEvents(CanvasView* view);
    // The canvas of the index, else raises 91.
    CanvasModel& EventCanvas(int index);
    CanvasView& EventView(int index);
    // Delete: asks about the selected nodes, then about the links still selected.
    void ConfirmDelete(CanvasModel& canvas);
    // Selects the tab of a hyperlink, or says that the hyperlink leads to no tab.
    void FollowHyperlink(const cHyperlink& link);
    // The date-node popup at a point of the current canvas (twips from its visible corner).
    void OpenDateNodePopup(CanvasNode* oNode, double X, double Y);
};
