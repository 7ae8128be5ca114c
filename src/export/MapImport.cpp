#include "MapImport.h"

#include "AppError.h"
#include "BusyWindow.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "WaitCursor.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "keys.h"
#include "mapload.h"
#include "showhide.h"

#include <QCoreApplication>
#include <QMap>

namespace {

void PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A window that holds the source map while it is imported: canvases and tabs as a main window
// has them, but no screen, no questions and no settings of its own. What a load records for the
// user (the recent files, the default node looks) goes to the importing window.
class HiddenMapWindow : public QObject, public DocumentWindow {
public:
    explicit HiddenMapWindow(DocumentWindow& target) : target_(target) { LoadCanvas(); }

    clsfrmMain& clsSettings() override { return document_; }
    void DoStatus(const QString&) override {}
    void setProgress(int) override {}
    void ShowHideTimelineNodes(CanvasModel* canvas) override { ::ShowHideTimelineNodes(*this, canvas); }
    CanvasModel* CurrentCanvas() override { return AddFlow1(tabs_.current); }
    bool TimelineChecked() override { return checks_.value(QStringLiteral("mnuViewTimeline")); }
    QSizeF CanvasSize(const CanvasModel&) override
    {
        CanvasModel* shown = target_.CurrentCanvas();
        return shown ? target_.CanvasSize(*shown) : QSizeF(9000, 5000);
    }
    void DoFixColors() override {}

    int CanvasCount() const override { return int(canvases_.size()); }
    CanvasModel* AddFlow1(int index) override { return canvases_.value(index, nullptr); }
    CanvasModel& LoadCanvas() override
    {
        canvases_.append(new CanvasModel(this));
        return *canvases_.last();
    }
    void UnloadLastCanvas() override
    {
        if (canvases_.size() > 1)
            delete canvases_.takeLast();
    }
    SliceTabStrip& SSTab() override { return tabs_; }
    QString Caption() const override { return caption_; }
    void setCaption(const QString& caption) override { caption_ = caption; }
    void LoadDefaults(CanvasModel& canvas) override { target_.LoadDefaults(canvas); }
    void LoadCombos() override {}
    void DoResize() override {}
    void ClickTab() override {}
    void AddFlow1_AfterMove(int) override {}
    void AddRecentFile(const QString& path) override { target_.AddRecentFile(path); }
    void setMenuChecked(const QString& key, bool checked) override { checks_[key] = checked; }
    void DrawMenuBar() override {}
    void Refresh() override {}
    bool Busy() const override { return busy_; }
    void setBusy(bool busy) override { busy_ = busy; }

private:
    class Tabs : public SliceTabStrip {
    public:
        QStringList captions{QString()};
        QStringList keys{QString()};
        int current = 0;
        int TabCount() const override { return int(captions.size()); }
        void setTabCount(int count) override
        {
            captions.resize(qMax(count, 0));
            keys.resize(qMax(count, 0));
        }
        void addTabs(const QStringList& more) override
        {
            captions += more;
            keys.resize(captions.size());
        }
        int TheTab() const override { return current; }
        void setTheTab(int index) override
        {
            if (index < 0 || index >= TabCount())
                Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("TabStrip"));
            current = index;
        }
        QString Caption() const override { return captions.value(current); }
        void setCaption(const QString& caption) override { captions[current] = caption; }
        QString TabCaption(int position) const override { return captions.value(position - 1); }
        QString TabKey(int index) override
        {
            if (index < 0 || index >= TabCount())
                Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("TabStrip"));
            if (keys[index].isEmpty())
                keys[index] = GetGUID();
            return keys[index];
        }
    };

    DocumentWindow& target_;
    clsfrmMain document_;
    QList<CanvasModel*> canvases_;
    Tabs tabs_;
    QString caption_;
    QMap<QString, bool> checks_;
    bool busy_ = false;
};

} // namespace

void DoImportMap(DocumentWindow& window, const QString& path)
{
    PassUp("DoImportMap", [&] {
        // The status is cleared however the import ends.
        struct ClearStatus {
            DocumentWindow& w;
            ~ClearStatus() { w.DoStatus(QString()); }
        } clearStatus{window};
        BusyWindow busy(window);
        WaitCursor wait;
        PumpMessages();
        window.DoStatus(QStringLiteral("Preparing for import..."));
        HiddenMapWindow source(window);
        source.clsSettings().setDatabase(path);
        // Whatever slices the load gives, also when it stops early, are imported.
        DoLoad(source);
        PumpMessages();

        SliceTabStrip& tabs = window.SSTab();
        // Slices imported before an error stay, and so the map is changed from the first one on.
        struct MarkChanged {
            DocumentWindow& w;
            bool added = false;
            ~MarkChanged()
            {
                if (added)
                    w.clsSettings().Dirty = true;
            }
        } changed{window};
        for (int i = 0; i < source.CanvasCount(); ++i) {
            source.SSTab().setTheTab(i);
            const QString caption = source.SSTab().Caption();
            window.DoStatus(QStringLiteral("Importing ") + caption + QStringLiteral("..."));
            tabs.setTabCount(tabs.TabCount() + 1);
            CanvasModel& slice = window.LoadCanvas();
            changed.added = true;
            tabs.setTheTab(tabs.TabCount() - 1);
            tabs.setCaption(caption);
            // The source slice is prepared where it lies, in memory, and handed over whole: a
            // temporary canvas file would write and read every slice twice more.
            CanvasModel& from = *source.AddFlow1(i);
            PrepCanvasForImport(from, slice);
            slice.loadFromBytes(from.saveToBytes());
        }
        PumpMessages();
        window.clsSettings().Dirty = true;
    });
}
