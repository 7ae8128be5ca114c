#pragma once
// A main window as far as the document and timeline code see one, without a screen: it owns one
// canvas per slice as its children, keeps a document state, records the status texts and the
// progress it is given, and lets a test set View > Timeline and the size of the canvas control.
// For loading and saving maps it keeps slice tabs, a caption, the recent files, the menu checks,
// the DISPLAY button and the busy flag, and counts the layout and repaint requests.
// Tests of every layer above the document use it; grow it here rather than writing another.
#include "DocumentWindow.h"
#include "clsfrmMain.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QStringList>

#include <functional>

class CanvasModel;
class CanvasNode;

class HeadlessWindow : public QObject, public DocumentWindow {
public:
    explicit HeadlessWindow(QObject* parent = nullptr);
    ~HeadlessWindow() override;

    // A new, empty canvas for one more slice, at the end; the window owns it.
    CanvasModel* AddCanvas();
    // The canvases in slice order.
    QList<CanvasModel*> canvases;
    // The selected slice, from 0.
    int currentTab = 0;

    // Every text given to DoStatus, in order ("" included).
    QStringList statusTexts;
    // Every value given to the progress bar, in order.
    QList<int> progressValues;
    // View > Timeline.
    bool timelineChecked = true;
    // The size of every canvas control, in twips.
    QSizeF canvasSize{9000, 5000};

    clsfrmMain document;

    clsfrmMain& clsSettings() override { return document; }
    void DoStatus(const QString& text) override;
    void setProgress(int percent) override { progressValues.append(percent); }
    // Does what the main window does: the timeline's own procedure.
    void ShowHideTimelineNodes(CanvasModel* canvas) override;
    CanvasModel* CurrentCanvas() override;
    bool TimelineChecked() override { return timelineChecked; }
    QSizeF CanvasSize(const CanvasModel&) override { return canvasSize; }
    // Does what the main window does: the current slice's nodes take their level's colour.
    void DoFixColors() override;

    // --- Loading and saving a map ---
    // The slice tabs: a caption and a key (made when first read) per tab; the current one is
    // currentTab.
    class Tabs : public SliceTabStrip {
    public:
        explicit Tabs(HeadlessWindow& w) : w_(w) {}
        QStringList captions{QStringLiteral("Map 1")};
        QStringList keys{QString()};
        int TabCount() const override { return int(captions.size()); }
        void setTabCount(int count) override;
        void addTabs(const QStringList& more) override
        {
            captions += more;
            keys.resize(captions.size());
        }
        int TheTab() const override { return w_.currentTab; }
        void setTheTab(int index) override;
        QString Caption() const override { return captions.value(w_.currentTab); }
        void setCaption(const QString& caption) override { captions[w_.currentTab] = caption; }
        QString TabCaption(int position) const override { return captions.value(position - 1); }
        QString TabKey(int index) override;

    private:
        HeadlessWindow& w_;
    } tabs{*this};
    // The title bar, the recent-files list (newest first), the menu checks by key, the format
    // toolbar's DISPLAY button and the busy flag.
    QString caption;
    QStringList recentFiles;
    QMap<QString, bool> menuChecks;
    bool display = false;
    bool busy = false;
    // How often each of these was asked for.
    int loadCombos = 0;
    int loadDefaults = 0;
    int resizes = 0;
    int tabClicks = 0;
    int menuBarDraws = 0;
    int refreshes = 0;
    // Called with each status text: lets a test act while a load or save runs.
    std::function<void(const QString&)> onStatus;

    int CanvasCount() const override { return int(canvases.size()); }
    CanvasModel* AddFlow1(int index) override { return canvases.value(index, nullptr); }
    CanvasModel& LoadCanvas() override { return *AddCanvas(); }
    void UnloadLastCanvas() override;
    SliceTabStrip& SSTab() override { return tabs; }
    QString Caption() const override { return caption; }
    void setCaption(const QString& text) override { caption = text; }
    // The timeline's own procedure.
    void LoadDefaults(CanvasModel& canvas) override;
    void LoadCombos() override { ++loadCombos; }
    void DoResize() override { ++resizes; }
    void ClickTab() override { ++tabClicks; }
    // As the main window: the timeline links of the selected nodes are anchored again, and the
    // document is marked changed.
    void AddFlow1_AfterMove(int index) override;
    void AddRecentFile(const QString& path) override;
    void setMenuChecked(const QString& key, bool checked) override { menuChecks[key] = checked; }
    // DISPLAY shows the second texts of the current canvas, or no longer; every press marks the
    // document changed.
    void ClickFormatButton(const QString& key);
    void DrawMenuBar() override { ++menuBarDraws; }
    void Refresh() override { ++refreshes; }
    bool Busy() const override { return busy; }
    void setBusy(bool on) override { busy = on; }
};
