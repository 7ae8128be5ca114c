#include "CanvasModel.h"
#include "CanvasView.h"
#include "CheckListCombo.h"
#include "MainWindowTestKit.h"
#include "../dao/daotest.h"
#include "NodeCollection.h"
#include "canvasops.h"
#include "dao.h"
#include "mapload.h"
#include "startup.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

class TestOpen : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;

    QString map(const QString& name)
    {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path))
            MakeMap(path);
        return path;
    }

    // A map of that many slices, captioned "Part & 0", "Part & 1"..., each with one node "On 0",
    // "On 1"... and as many more nodes as asked for, without text.
    static void MakeSlicedMap(const QString& path, int slices, int moreNodes = 0)
    {
        frmMain* maker = NewWindow();
        for (int slice = 1; slice < slices; ++slice)
            maker->LoadCanvas();
        maker->SSTab().setTabCount(slices);
        for (int slice = 0; slice < slices; ++slice) {
            maker->SSTab().setTheTab(slice);
            maker->SSTab().setCaption(QStringLiteral("Part & %1").arg(slice));
            maker->AddFlow1(slice)->Nodes().Add(0, 0, 900, 600)->setDescription(QStringLiteral("On %1").arg(slice));
            for (int n = 0; n < moreNodes; ++n)
                maker->AddFlow1(slice)->Nodes().Add(1000 * (n + 1), 0, 900, 600);
        }
        maker->clsSettings().setDatabase(path);
        QVERIFY(DoSave(*maker));
        delete maker;
    }

private slots:

    void cancelledDialogOpensNothing()
    {
        frmMain* w = NewWindow();
        TestUi().fileAnswers.enqueue(QString());
        QCOMPARE(w->DoOpen(), nullptr);
        QCOMPARE(frmMain::Windows().size(), 1);
        QCOMPARE(w->clsSettings().Database(), QString());
    }

    void newWindowOrThisOne_data()
    {
        QTest::addColumn<bool>("newWindow");
        QTest::newRow("this window") << false;
        QTest::newRow("new window") << true;
    }

    void newWindowOrThisOne()
    {
        QFETCH(bool, newWindow);
        const QString path = map(QStringLiteral("Target.qmap"));
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(0, 0, 10, 10);
        const int drawn = w->CurrentCanvas()->Nodes().Count();
        w->clsSettings().Dirty = newWindow; // a new window never asks about this one's changes
        frmMain* target = w->DoOpen(path, newWindow);
        QVERIFY(target);
        QCOMPARE(target == w, !newWindow);
        QCOMPARE(target->clsSettings().Database(), path);
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
        if (newWindow) {
            QCOMPARE(w->CurrentCanvas()->Nodes().Count(), drawn);
            QVERIFY(w->clsSettings().Dirty);
        }
    }

    // A window that shows the file comes forward; with changes it offers to revert.
    void openMapIsBroughtForward_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("clean") << false << 0 << false;
        QTest::newRow("changed, revert") << true << int(MsgBoxResult::Yes) << true;
        QTest::newRow("changed, keep") << true << int(MsgBoxResult::No) << false;
    }

    void openMapIsBroughtForward()
    {
        QFETCH(bool, dirty);
        QFETCH(int, answer);
        QFETCH(bool, reloaded);
        const QString path = map(QStringLiteral("Shown.qmap"));
        frmMain* shows = NewWindow();
        QCOMPARE(shows->DoOpen(path, false), shows);
        const int saved = shows->CurrentCanvas()->Nodes().Count();
        shows->CurrentCanvas()->Nodes().Add(0, 0, 10, 10);
        shows->clsSettings().Dirty = dirty;
        if (answer)
            TestUi().msgBoxAnswers.enqueue(answer);
        frmMain* other = NewWindow();
        QCOMPARE(other->DoOpen(path, true), shows);
        QCOMPARE(frmMain::Windows().size(), 2);
        QCOMPARE(other->clsSettings().Database(), QString());
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), dirty ? 1 : 0);
        QCOMPARE(shows->CurrentCanvas()->Nodes().Count(), reloaded ? saved : saved + 1);
        QCOMPARE(shows->clsSettings().Dirty, dirty && !reloaded);
    }

    void resourceGuard_data()
    {
        QTest::addColumn<int>("load");
        QTest::addColumn<bool>("opens");
        QTest::newRow("80 opens") << 80 << true;
        QTest::newRow("81 refuses") << 81 << false;
    }

    void resourceGuard()
    {
        QFETCH(int, load);
        QFETCH(bool, opens);
        const QString old = map(QStringLiteral("Before.qmap"));
        const QString path = map(QStringLiteral("Guarded.qmap"));
        frmMain* w = NewWindow();
        w->DoOpen(old, false);
        TestUi().memoryLoad = load;
        w->DoOpen(path, false);
        // At 80 the opening goes on and the loading, which needs less than 80, stops at once and
        // leaves the window untitled; at 81 the opening refuses and the window keeps its map.
        QCOMPARE(w->clsSettings().Database(), opens ? QString() : old);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
        QCOMPARE(TestUi().prompts.first().text, sMemoryText);
    }

    void saveQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("cancel keeps everything") << int(MsgBoxResult::Cancel) << false;
        QTest::newRow("no discards the changes") << int(MsgBoxResult::No) << true;
    }

    void saveQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, opens);
        const QString old = map(QStringLiteral("Old.qmap"));
        const QString next = map(QStringLiteral("Next.qmap"));
        frmMain* w = NewWindow();
        w->DoOpen(old, false);
        w->CurrentCanvas()->Nodes().Add(0, 0, 10, 10);
        w->clsSettings().Dirty = true;
        TestUi().msgBoxAnswers.enqueue(answer);
        const int drawn = w->CurrentCanvas()->Nodes().Count();
        QCOMPARE(w->DoOpen(next, false) != nullptr, opens);
        QCOMPARE(w->clsSettings().Database(), opens ? next : old);
        QCOMPARE(w->CurrentCanvas()->Nodes().Count(), opens ? drawn - 1 : drawn);
    }

    // Bad files give one message naming the file; the window keeps its map and path, and no
    // file is written.
    void badInputKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        QTest::newRow("text file") << "notes.txt" << QByteArray("just some words\n") << false;
        QTest::newRow("empty file") << "empty.qmap" << QByteArray() << false;
        QTest::newRow("folder") << "a folder.qmap" << QByteArray() << true;
        QTest::newRow("missing file") << "never made.qmap" << QByteArray() << false;
        QTest::newRow("blanks and non-ASCII") << "Übersicht der Pläne ü.qmap" << QByteArray("\x01\x02garbage") << false;
    }

    void badInputKeepsTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        const QString path = dir.filePath(name);
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else if (!name.startsWith(QLatin1String("never"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QString old = map(QStringLiteral("Kept.qmap"));
        frmMain* w = NewWindow();
        w->DoOpen(old, false);
        w->CurrentCanvas()->Nodes().Add(0, 0, 10, 10);
        const int drawn = w->CurrentCanvas()->Nodes().Count();
        const QByteArray oldBytes = [&] {
            QFile f(old);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        bool raised = false;
        try {
            w->DoOpen(path, false);
        } catch (const AppError& e) {
            raised = true;
            QVERIFY2(e.Description.contains(path), qPrintable(e.Description));
        }
        QVERIFY(raised);
        QCOMPARE(w->clsSettings().Database(), old);
        QCOMPARE(w->CurrentCanvas()->Nodes().Count(), drawn);
        QVERIFY(!w->Busy());
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), oldBytes);
        if (!folder && QFile::exists(path)) {
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::ReadOnly));
            QCOMPARE(bad.readAll(), bytes);
        }
    }

    // A file that cannot be opened is refused before anything is asked or made: no save
    // question for the changes of this window, no new window left behind.
    void badFileAsksNothingAndMakesNoWindow_data()
    {
        QTest::addColumn<bool>("newWindow");
        QTest::newRow("into this window") << false;
        QTest::newRow("into a new window") << true;
    }

    void badFileAsksNothingAndMakesNoWindow()
    {
        QFETCH(bool, newWindow);
        const QString path = dir.filePath(QStringLiteral("scribble.qmap"));
        WriteFile(path, QByteArray("scribble"));
        frmMain* w = NewWindow();
        w->clsSettings().Dirty = true;
        QVERIFY_THROWS_EXCEPTION(AppError, w->DoOpen(path, newWindow));
        QCOMPARE(frmMain::Windows().size(), 1);
        QVERIFY(TestUi().prompts.isEmpty());
        QVERIFY(w->clsSettings().Dirty);
    }

    // A named pipe or a device, named on the command line or chosen in File > Open or File >
    // Import, is refused at once with one message naming it (the map's and the map import's
    // being the one for any file that is neither kind); nothing waits on it or reads it without
    // end, and the window keeps its map.
    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"named pipe", "device"}) {
            QTest::addRow("command line, %s", kind) << "command line" << kind;
            QTest::addRow("File > Open, %s", kind) << "open" << kind;
            QTest::addRow("map import, %s", kind) << "import 1" << kind;
            QTest::addRow("canvas file import, %s", kind) << "import 2" << kind;
            QTest::addRow("comma-separated import, %s", kind) << "import 3" << kind;
        }
    }
    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, way);
        QFETCH(QString, kind);
        const QString path = kind == "device" ? QStringLiteral("/dev/zero") : dir.filePath(QStringLiteral("pipe.qmap"));
        if (kind == "named pipe" && !QFileInfo::exists(path))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QString kept = map(QStringLiteral("Kept too.qmap"));
        frmMain* w = NewWindow();
        QCOMPARE(w->DoOpen(kept, false), w);
        const int nodes = w->CurrentCanvas()->Nodes().Count();
        TestUi().clear();

        QString told;
        if (way == "command line") {
            try {
                ProcessCommand(*w, path);
            } catch (const AppError& e) {
                told = e.Description;
            }
        } else {
            TestUi().fileAnswers.enqueue(path);
            if (way.startsWith("import")) {
                TestUi().filterIndexAnswers.enqueue(way.back().digitValue());
                TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes); // replace the slice
            }
            ChooseMenuItem(*w, way == "open" ? QStringLiteral("mnuFileOpen") : QStringLiteral("mnuFileImport"));
            const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
            QVERIFY(!boxes.isEmpty());
            told = boxes.last().text;
        }
        const QString says = way == "import 2" || way == "import 3"
            ? QStringLiteral("is %1, not a file").arg(kind == "device" ? "a device" : "a named pipe")
            : QStringLiteral("is neither a %1 file nor a %2 file").arg(sMapWord, sFlatWord);
        QVERIFY2(told.contains(path) && told.contains(says), qPrintable(told));
        QCOMPARE(frmMain::Windows().size(), 1);
        QCOMPARE(w->clsSettings().Database(), kept);
        QCOMPARE(w->SSTab().TabCount(), 1);
        QCOMPARE(w->CurrentCanvas()->Nodes().Count(), nodes);
        QVERIFY(!w->clsSettings().Dirty);
        QVERIFY(!w->Busy());
    }

    // A map opens with one tab and one canvas per slice, in the order saved, each tab with its
    // caption and key and each canvas in its own view, the first slice current and on screen.
    // While a question is asked during the load (a recovery file, the resource guard stopping
    // it), the slice last read is the current tab and on screen, with the tabs of those before it.
    void slicesOpenAsSaved_data()
    {
        QTest::addColumn<int>("slices");
        QTest::addColumn<int>("recovery"); // the slice with a recovery file; -1 none
        QTest::addColumn<int>("stopAt");   // the slices read when the guard stops the load; 0 never
        QTest::newRow("one slice") << 1 << -1 << 0;
        QTest::newRow("six slices") << 6 << -1 << 0;
        QTest::newRow("a recovery file for the fourth") << 6 << 3 << 0;
        QTest::newRow("the guard stops after four") << 6 << -1 << 4;
    }
    void slicesOpenAsSaved()
    {
        QFETCH(int, slices);
        QFETCH(int, recovery);
        QFETCH(int, stopAt);
        const QString path = dir.filePath(QStringLiteral("Slices %1.qmap").arg(QTest::currentDataTag()));
        MakeSlicedMap(path, slices);
        if (recovery >= 0)
            CanvasModel().SaveFile(path + QString::number(recovery) + QStringLiteral(".qmr"));

        frmMain* w = NewWindow();
        w->show();
        auto* stack = w->findChild<QStackedWidget*>(QStringLiteral("AddFlow1"));
        QVERIFY(stack);
        // What the window shows when a question is asked.
        struct Seen {
            int tab = -1, tabs = 0, canvases = 0;
            bool shown = false;
        };
        struct WatchingUi : FakeUi {
            std::function<void()> asked;
            std::function<bool()> stop;
            int MsgBox(const QString& prompt, int style, const QString& title) override
            {
                asked();
                return FakeUi::MsgBox(prompt, style, title);
            }
            int MemoryLoad() override { return stop() ? 90 : 35; }
        } ui;
        // As on a slow machine, a beat has passed at each check of the guard.
        ui.tickStep = 60000;
        QList<Seen> seen;
        ui.asked = [&] {
            const int tab = w->SSTab().TheTab();
            seen.append({tab, w->SSTab().TabCount(), w->CanvasCount(), stack->currentWidget() == w->AddFlow1View(tab)});
        };
        // Memory runs out once the node of slice stopAt is made.
        ui.stop = [&] {
            int made = 0;
            for (int slice = 0; slice < w->CanvasCount(); ++slice)
                made += int(VisibleTexts(*w->AddFlow1(slice)).size());
            return stopAt > 0 && made >= stopAt;
        };
        ui.msgBoxAnswers << int(MsgBoxResult::Yes);
        Ui* previous = &Ui::get();
        Ui::install(&ui);
        w->DoOpen(path, false);
        Ui::install(previous);

        const int read = stopAt > 0 ? stopAt : slices;
        const int current = stopAt > 0 ? read - 1 : 0;
        QCOMPARE(w->CanvasCount(), read);
        QCOMPARE(w->SSTab().TabCount(), read);
        QCOMPARE(w->SSTab().TheTab(), current);
        QCOMPARE(stack->currentWidget(), w->AddFlow1View(current));
        QVERIFY(w->AddFlow1View(current)->isVisible());
        QCOMPARE(stack->count(), read);
        QSet<QString> keys;
        for (int slice = 0; slice < read; ++slice) {
            QCOMPARE(w->SSTab().TabCaption(slice + 1), QStringLiteral("Part & %1").arg(slice));
            // The "&" shows as itself, not as the mark of an access key.
            QCOMPARE(w->SSTab().TabStrip()->tabText(slice), QStringLiteral("Part && %1").arg(slice));
            QVERIFY(w->SSTab().TabStrip()->isTabVisible(slice));
            keys << w->SSTab().TabKey(slice);
            CanvasModel* canvas = w->AddFlow1(slice);
            QCOMPARE(canvas->objectName(), QStringLiteral("AddFlow1(%1)").arg(slice));
            QCOMPARE(&WindowOf(*canvas), static_cast<DocumentWindow*>(w));
            QCOMPARE(w->AddFlow1View(slice)->Index(), slice);
            QCOMPARE(stack->widget(slice), w->AddFlow1View(slice));
            QCOMPARE(VisibleTexts(*canvas), QStringList{QStringLiteral("On %1").arg(slice)});
            QCOMPARE(canvas->SelNodes().Count() + canvas->SelLinks().Count(), 0);
        }
        QCOMPARE(keys.size(), read);
        QVERIFY(!keys.contains(QString()));
        if (stopAt > 0) {
            QCOMPARE(w->clsSettings().Database(), QString());
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen[0].tab, stopAt - 1);
            QCOMPARE(seen[0].tabs, stopAt);
            QCOMPARE(seen[0].canvases, stopAt);
            QVERIFY(seen[0].shown);
        } else {
            QCOMPARE(w->clsSettings().Database(), path);
            QVERIFY(!w->clsSettings().Dirty);
            QCOMPARE(seen.size(), recovery >= 0 ? 1 : 0);
            if (recovery >= 0) {
                QCOMPARE(seen[0].tab, recovery);
                QCOMPARE(seen[0].tabs, recovery + 1);
                QCOMPARE(seen[0].canvases, recovery + 1);
                QVERIFY(seen[0].shown);
            }
        }
    }

    // Every slice opens at its top-left corner at the zoom it was saved with, wherever the
    // window's view was scrolled before; where everything is in view, the bars scroll nothing.
    void aSliceOpensAtItsTopLeftCorner_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("large"); // a diagram larger than the view, else one all in view
        for (int zoom : {100, 150, 200})
            for (int tab : {0, 1})
                QTest::addRow("%d %%, %s tab", zoom, tab ? "second" : "first") << zoom << tab << true;
        QTest::newRow("all in view, 150 %, first tab") << 150 << 0 << false;
        QTest::newRow("all in view, 150 %, second tab") << 150 << 1 << false;
        QTest::newRow("all in view, 200 %, second tab") << 200 << 1 << false;
    }
    void aSliceOpensAtItsTopLeftCorner()
    {
        QFETCH(int, zoom);
        QFETCH(int, tab);
        QFETCH(bool, large);
        const QString path = dir.filePath(QStringLiteral("Corner %1.qmap").arg(QTest::currentDataTag()));
        MakeSlicedMap(path, 2);
        {
            auto db = dao::OpenDatabase(path);
            db->Execute(QStringLiteral("UPDATE [Slices] SET [xZoom]=%1, [yZoom]=%1").arg(zoom));
            if (large)
                db->Execute(QStringLiteral("UPDATE [Nodes] SET [Width]=60000, [Height]=40000"));
            db->Close();
        }
        frmMain* w = NewWindow();
        w->resize(1000, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The untitled map was scrolled before the map is opened into its window.
        w->AddFlow1View(0)->setScrollX(3000);
        w->AddFlow1View(0)->setScrollY(1500);
        w->DoOpen(path, false);
        w->SSTab().setTheTab(tab);
        CanvasView* view = w->AddFlow1View(tab);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->zoomX(), double(zoom));
        QCOMPARE(view->zoomY(), double(zoom));
        QCOMPARE(view->toDiagram(QPointF(0, 0)), QPointF(0, 0));
        // The thumbs at the start; where there is nothing more to see, they cannot move.
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            QCOMPARE(bar->value(), 0);
            QCOMPARE(bar->maximum() > 0, large);
        }
    }

    // A save writes every slice where it is: no other tab is selected, the tab strip is not drawn
    // again, and the current slice stays on screen. The map opens again with the same tabs,
    // captions and canvases.
    void savingLeavesTheTabsAlone_data()
    {
        QTest::addColumn<int>("current");
        QTest::newRow("the first slice current") << 0;
        QTest::newRow("a middle one") << 2;
        QTest::newRow("the last") << 4;
    }
    void savingLeavesTheTabsAlone()
    {
        QFETCH(int, current);
        const int slices = 5;
        const QString path = dir.filePath(QStringLiteral("Saved %1.qmap").arg(QTest::currentDataTag()));
        MakeSlicedMap(path, slices);
        frmMain* w = NewWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->DoOpen(path, false);
        w->SSTab().setTheTab(current);
        // What the window has still to draw from before the save (the tab just selected, and on a
        // busy machine what the load's last events brought) is drawn now: the save pumps no
        // events, so a paint of the strip during it can only come from the save.
        w->repaint();
        auto* stack = w->findChild<QStackedWidget*>(QStringLiteral("AddFlow1"));
        QVERIFY(stack);
        QTabBar* strip = w->SSTab().TabStrip();
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } drawn;
        strip->installEventFilter(&drawn);
        QList<int> selected;
        connect(strip, &QTabBar::currentChanged, this, [&](int index) { selected << index; });

        QVERIFY(DoSave(*w));
        QCOMPARE(selected, QList<int>());
        QCOMPARE(drawn.paints, 0);
        QCOMPARE(w->SSTab().TheTab(), current);
        QCOMPARE(stack->currentWidget(), w->AddFlow1View(current));
        QVERIFY(w->AddFlow1View(current)->isVisible());
        strip->removeEventFilter(&drawn);
        disconnect(strip, nullptr, this, nullptr);

        frmMain* again = NewWindow();
        again->clsSettings().setDatabase(path);
        QVERIFY(DoLoad(*again));
        QCOMPARE(again->CanvasCount(), slices);
        QCOMPARE(again->SSTab().TabCount(), slices);
        QCOMPARE(again->SSTab().TheTab(), 0);
        for (int slice = 0; slice < slices; ++slice) {
            QCOMPARE(again->SSTab().TabCaption(slice + 1), QStringLiteral("Part & %1").arg(slice));
            QCOMPARE(VisibleTexts(*again->AddFlow1(slice)), QStringList{QStringLiteral("On %1").arg(slice)});
        }
    }

    // A long open or save draws its status bar a few times, not for each text and progress each
    // slice writes: here, where no beat of the clock falls while it runs, a text each slice
    // writes is drawn when it first comes. Once it is over, the window shows its last text and
    // progress. When a beat has passed at each reading of the clock, as on a slow machine, each
    // text is drawn as it comes.
    void statusBarDrawnAFewTimes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("eachSlice"); // a text each slice writes
        QTest::newRow("open") << "open" << "Loading Nodes...";
        QTest::newRow("save") << "save" << "Saving Nodes...";
    }
    void statusBarDrawnAFewTimes()
    {
        QFETCH(QString, command);
        QFETCH(QString, eachSlice);
        const int slices = 30;
        const QString path = dir.filePath(QStringLiteral("Status %1.qmap").arg(command));
        MakeSlicedMap(path, slices, 9);
        // The status text at each paint of the status bar's text panel, and the paints of the
        // progress bar, while the command runs and until the window has shown its last text.
        struct Drawn : QObject {
            frmMain* w = nullptr;
            QStringList texts;
            int progress = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) {
                    if (o == w->DOING)
                        texts << w->DOING->text();
                    else
                        ++progress;
                }
                return false;
            }
        };
        const auto run = [&](Drawn& drawn) {
            frmMain* w = NewWindow();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            if (command == "save")
                w->DoOpen(path, false);
            // The progress bar is back over its panel once the window has been laid out.
            QTRY_VERIFY_WITH_TIMEOUT(w->prg1->isVisible(), PatienceMs);
            w->repaint();
            drawn.w = w;
            w->DOING->installEventFilter(&drawn);
            w->prg1->installEventFilter(&drawn);
            if (command == "save")
                QVERIFY(DoSave(*w));
            else
                QCOMPARE(w->DoOpen(path, false), w);
            // What was not drawn at once is drawn with the window's next paint.
            QTRY_VERIFY_WITH_TIMEOUT(!drawn.texts.isEmpty() && drawn.texts.last() == QString(), PatienceMs);
            QCOMPARE(w->DOING->text(), QString());
            QCOMPARE(w->prg1->value(), 0);
            delete w;
        };
        Drawn still;
        run(still);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(still.texts.count(eachSlice), 1);
        QVERIFY2(still.texts.size() < slices, qPrintable(still.texts.join(QLatin1Char('|'))));
        QVERIFY2(still.progress < slices, qPrintable(QString::number(still.progress)));

        Drawn slow;
        TestUi().tickStep = 60000;
        run(slow);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(slow.texts.count(eachSlice) >= slices, qPrintable(slow.texts.join(QLatin1Char('|'))));
        QVERIFY2(slow.progress >= slices, qPrintable(QString::number(slow.progress)));
    }

    // A damaged map gives one message naming the file and what is wrong. One that lacks a table
    // or column is refused as any other bad file, and the window keeps its map; one whose rows
    // break the format fails part of the way and leaves nothing of it: the window holds an empty
    // untitled map. Either way the status text and the progress bar are cleared.
    void damagedMap_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no Links table") << "DROP TABLE [Links]" << "it has no table Links" << true;
        QTest::newRow("no Nodes table") << "DROP TABLE [Nodes]" << "it has no table Nodes" << true;
        QTest::newRow("no Slices table") << "DROP TABLE [Slices]" << "it has no table Slices" << true;
        QTest::newRow("no column") << "ALTER TABLE [Nodes] DROP COLUMN [Event]" << "its table Nodes has no column Event"
                                   << true;
        QTest::newRow("a bad row on the second slice") << "UPDATE [Slices] SET [xZoom]=-5 WHERE [Index]=1"
                                                       << "table Slices, row 2" << false;
    }
    void damagedMap()
    {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        QFETCH(bool, refused);
        const QString path = dir.filePath(QStringLiteral("Damaged %1.qmap").arg(QTest::currentDataTag()));
        MakeSlicedMap(path, 2);
        dao::OpenDatabase(path)->Execute(damage);
        const QString kept = map(QStringLiteral("Kept.qmap"));
        frmMain* w = NewWindow();
        w->DoOpen(kept, false);
        w->CurrentCanvas()->Nodes().Add(0, 0, 10, 10)->setDescription(QStringLiteral("Kept"));
        w->clsSettings().Dirty = false;

        AppError raised;
        try {
            w->DoOpen(path, false);
        } catch (const AppError& e) {
            raised = e;
        }
        QVERIFY2(raised.Description.contains(path) && raised.Description.contains(says), qPrintable(raised.Description));
        QCOMPARE(w->DOING->text(), QString());
        QCOMPARE(w->prg1->value(), 0);
        QVERIFY(!w->Busy());
        QCOMPARE(w->CanvasCount(), 1);
        QCOMPARE(w->SSTab().TabCount(), 1);
        QCOMPARE(w->clsSettings().Database(), refused ? kept : QString());
        QCOMPARE(w->Caption(), refused ? sTitle + QStringLiteral(" - Kept.qmap") : QStringLiteral("Untitled - ") + sTitle);
        QCOMPARE(w->SSTab().Caption(), QStringLiteral("Map 1"));
        QCOMPARE(VisibleTexts(*w->CurrentCanvas()), refused ? QStringList{"Kept"} : QStringList());
        QCOMPARE(w->ssDBGroups->count(), w->clsSettings().Groups().count());
        // The window goes on as any other: a node drawn and saved under a new name.
        w->CurrentCanvas()->Nodes().Add(0, 0, 900, 600)->setDescription(QStringLiteral("After"));
        w->clsSettings().setDatabase(dir.filePath(QStringLiteral("After %1.qmap").arg(QTest::currentDataTag())));
        QVERIFY(DoSave(*w));
    }

    // A map put in write-ahead-log mode by another program opens without a box, its embedded
    // attachment read through a second opening while the map is open; and it opens so again once
    // the window that held it is gone, whatever the reading left beside it.
    void aMapInWriteAheadLogModeOpens()
    {
        const QString path = dir.filePath(QStringLiteral("Logged.qmap"));
        const QString notes = dir.filePath(QStringLiteral("logged notes.txt"));
        WriteFile(notes, QByteArray("kept\r\n"));
        {
            frmMain* maker = NewWindow();
            CanvasNode* node = maker->CurrentCanvas()->Nodes().Add(500, 500, 1200, 600);
            node->setKey(QStringLiteral("N"));
            auto a = maker->clsSettings().Attachments().add();
            a->Node = node->Key();
            a->Filename = notes;
            a->Embed = true;
            maker->clsSettings().setDatabase(path);
            QVERIFY(DoSave(*maker));
            delete maker;
        }
        QVERIFY(PutInWriteAheadLogMode(path));
        for (int round = 1; round <= 2; ++round) {
            TestUi().clear();
            frmMain* w = NewWindow();
            const AppError e = ErrorOf([&] { QCOMPARE(w->DoOpen(path, false), w); });
            QVERIFY2(e.Number == 0, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(e.Description)));
            QCOMPARE(w->clsSettings().Database(), path);
            QCOMPARE(w->clsSettings().Attachments().count(), 1);
            const auto attached = w->clsSettings().Attachments().Item(1);
            QVERIFY(!attached->Unextracted);
            QCOMPARE(ReadBytes(attached->Filename), QByteArray("kept\r\n"));
            QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);
            delete w;
        }
    }

    void mapInAPathWithBlanksAndNonAsciiOpens()
    {
        const QString path = map(QStringLiteral("Mein Plan – ü/Große Karte.qmap"));
        frmMain* w = NewWindow();
        QCOMPARE(w->DoOpen(path, false), w);
        QCOMPARE(w->clsSettings().Database(), path);
    }
};

QM_TEST_MAIN(TestOpen)
#include "test_open.moc"
