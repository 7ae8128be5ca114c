/*
 * Checks the main document window through its public members: the tab strip that names and keys
 * each slice, the stacked canvases behind it, the filter and font boxes, the status text and
 * progress bar, the placement stored under the current user's registry key, and the closing path
 * with its save question. Each test opens windows through NewWindow and steers the window's
 * questions through TestUi, whose queued answers (msgBoxAnswers, fileAnswers) are taken by the
 * prompts and whose prompt list records what was shown. Placement tests touch the registry
 * directly with cRegistry, storing before a window opens or reading after it closes. Stored
 * measures are in twips, fifteen to a pixel as the comparisons show.
 */
#include "CanvasModel.h"
#include "CanvasView.h"
#include "CheckListCombo.h"
#include "FailureHelpers.h"
#include "MainWindowTestKit.h"
#include "TestClock.h"
#include "cRegistry.h"
#include "canvasops.h"
#include "clsTabStrip.h"
#include "clsfrmMain.h"
#include "frmPics.h"
#include "keys.h"
#include "placement.h"
#include "timelinenodes.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QTabBar>

namespace {
cRegistry PlacementValue(const QString& name)
{
    // The value named by name under HKEY_CURRENT_USER\SOFTWARE\Quillmere; callers set ValueType
    // themselves before writing or reading.
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\Quillmere");
    reg.ValueKey = name;
    return reg;
}

void StorePlacement(const QString& name, const QVariant& value)
{
    cRegistry reg = PlacementValue(name);
    // Int values go in as REG_DWORD and anything else, such as the text rows of the clamping test,
    // as REG_SZ, so the window meets both types.
    reg.ValueType = value.typeId() == QMetaType::Int ? REG_DWORD : REG_SZ;
    reg.setValue(value);
}

// The type (0 when there is none) and the number stored.
std::pair<int, int> StoredPlacement(const QString& name)
{
    cRegistry reg = PlacementValue(name);
    // Cleared before reading so that the type left after Value() is the one found;
    // closingAMinimisedWindowKeepsThePlacement relies on 0 meaning the value was never written.
    reg.ValueType = 0;
    const QVariant v = reg.Value();
    return {reg.ValueType, v.toInt()};
}

// Gives the window a second and third slice, as loading a map does.
void AddSlices(frmMain& w, const QStringList& captions)
{
    // The count grows first, then each LoadCanvas adds the canvas behind one new tab: with one tab
    // and captions Plans and People, the count becomes 3 and the captions go to indexes 3 - 2 + 0
    // = 1 and 3 - 2 + 1 = 2.
    w.SSTab().setTabCount(w.SSTab().TabCount() + int(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        w.LoadCanvas();
        w.SSTab_ctl->setTabText(w.SSTab().TabCount() - int(captions.size()) + i, captions[i]);
    }
}

// A month node of the timeline, shown or hidden.
void AddMonth(CanvasModel& canvas, bool hidden)
{
    CanvasNode* month = canvas.Nodes().Add(0, 0, 1000, 400);
    month->setDescription(QStringLiteral("March 2004"));
    // Marked and not selectable, as these tests make a timeline month; the hidden flag decides
    // whether the slice counts as showing its timeline.
    month->setMarked(true);
    month->setSelectable(false);
    month->setHidden(hidden);
}
}

class TestMainWindow : public MainWindowTest {
    Q_OBJECT
private slots:

    void newWindowHasOneSliceNamedMap1()
    {
        frmMain* w = NewWindow();
        clsTabStrip& tabs = w->SSTab();
        QCOMPARE(tabs.TabCount(), 1);
        QCOMPARE(tabs.TheTab(), 0);
        // TabCaption counts from 1 while TheTab and TabKey count from 0, so caption 1 is the tab
        // at index 0; TabCaption(0) raises, as a later test checks.
        QCOMPARE(tabs.TabCaption(1), QStringLiteral("Map 1"));
        QCOMPARE(tabs.Caption(), QStringLiteral("Map 1"));
        QCOMPARE(w->CanvasCount(), 1);
        QCOMPARE(w->Caption(), QStringLiteral("Untitled - Quillmere"));
        QVERIFY(!w->clsSettings().Dirty);
        QCOMPARE(w->clsSettings().Database(), QString());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->SSTab_ctl->isVisible());
        // The first slice's canvas is on screen.
        QVERIFY(w->AddFlow1View(0)->isVisible());
        QCOMPARE(w->AddFlow1View(0)->window(), w);
        QCOMPARE(w->SSTab_ctl->height(), w->SSTab_ctl->sizeHint().height());
        // TabHeight is in twips: the first tab's pixel height times 15.
        QCOMPARE(tabs.TabHeight(), int(w->SSTab_ctl->tabRect(0).height() * 15));
        // The picture is saved beside the test binaries for a person to look at; nothing compares
        // it.
        w->grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/main-window.png"));
    }

    void tabKeysAreMadeOnceAndStayWithTheirTab()
    {
        frmMain* w = NewWindow();
        clsTabStrip& tabs = w->SSTab();
        const QString first = tabs.TabKey(0);
        // The first key is made on the first call and must pass CheckGUID; asking again returns
        // the same key, not a new one.
        QVERIFY(CheckGUID(first));
        QCOMPARE(tabs.TabKey(0), first);
        tabs.setTabCount(3);
        const QString second = tabs.TabKey(1), third = tabs.TabKey(2);
        // Each of the three tabs has its own key.
        QCOMPARE(QSet<QString>({first, second, third}).size(), 3);
        QCOMPARE(tabs.TabKey(0), first);
        // Growing to four and shrinking back to one leaves the first tab's key and caption as they
        // were.
        tabs.setTabCount(4);
        tabs.setTabCount(1);
        QCOMPARE(tabs.TabCount(), 1);
        QCOMPARE(tabs.TabCaption(1), QStringLiteral("Map 1"));
        QCOMPARE(tabs.TabKey(0), first);
    }

    void positionsOutsideTheStripRaise_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("caption 0") << "TabCaption(0)";
        QTest::newRow("caption past the end") << "TabCaption(2)";
        QTest::newRow("key past the end") << "TabKey(1)";
        QTest::newRow("negative key") << "TabKey(-1)";
        QTest::newRow("select past the end") << "setTheTab(1)";
    }

    void positionsOutsideTheStripRaise()
    {
        QFETCH(QString, call);
        frmMain* w = NewWindow();
        clsTabStrip& tabs = w->SSTab();
        // ErrorOf runs the call and hands back the AppError it raised; every row must raise
        // SubscriptOutOfRange and leave the selection on tab 0.
        const AppError e = ErrorOf([&] {
            if (call == QLatin1String("TabCaption(0)"))
                tabs.TabCaption(0);
            else if (call == QLatin1String("TabCaption(2)"))
                tabs.TabCaption(2);
            else if (call == QLatin1String("TabKey(1)"))
                tabs.TabKey(1);
            else if (call == QLatin1String("TabKey(-1)"))
                tabs.TabKey(-1);
            else
                tabs.setTheTab(1);
        });
        QCOMPARE(e.Number, ErrNo::SubscriptOutOfRange);
        QCOMPARE(tabs.TheTab(), 0);
    }

    void selectingATabBringsItsCanvasForward()
    {
        frmMain* w = NewWindow();
        AddSlices(*w, {QStringLiteral("Plans"), QStringLiteral("People")});
        auto* stack = w->findChild<QStackedWidget*>(QStringLiteral("AddFlow1"));
        // Counts the strip's Click signals so that a repeated selection can be seen to fire again.
        QSignalSpy clicks(&w->SSTab(), &clsTabStrip::Click);
        w->SSTab().setTheTab(2);
        QCOMPARE(w->SSTab().TheTab(), 2);
        QCOMPARE(w->SSTab().Caption(), QStringLiteral("People"));
        QCOMPARE(stack->currentWidget(), w->AddFlow1View(2));
        QCOMPARE(w->CurrentCanvas(), w->AddFlow1(2));
        // Selecting the tab that is already selected acts as a click all the same.
        w->SSTab().setTheTab(2);
        // One Click for each setTheTab(2), though the second changed nothing.
        QCOMPARE(clicks.size(), 2);
        // A user's click on another tab does the same.
        w->SSTab_ctl->setCurrentIndex(1);
        QCOMPARE(stack->currentWidget(), w->AddFlow1View(1));
    }

    void timelineCheckFollowsTheSelectedSlice_data()
    {
        QTest::addColumn<QList<bool>>("months"); // the hidden flag of each month node of slice 1
        QTest::addColumn<bool>("checked");
        QTest::newRow("no month nodes") << QList<bool>{} << false;
        QTest::newRow("a month shown") << QList<bool>{true, false} << true;
        QTest::newRow("every month hidden") << QList<bool>{true, true} << false;
    }

    void timelineCheckFollowsTheSelectedSlice()
    {
        QFETCH(QList<bool>, months);
        QFETCH(bool, checked);
        frmMain* w = NewWindow();
        AddSlices(*w, {QStringLiteral("Year")});
        // Slice 0 has a shown month so its check is on before the switch; the check must then
        // follow slice 1's months alone, on only when at least one of them is shown.
        AddMonth(*w->AddFlow1(0), false);
        for (bool hidden : months)
            AddMonth(*w->AddFlow1(1), hidden);
        w->SSTab().setTheTab(0);
        QVERIFY(w->TimelineChecked());
        w->SSTab().setTheTab(1);
        QCOMPARE(w->MenuChecked(QStringLiteral("mnuViewTimeline")), checked);
        QCOMPARE(w->MenuItem(QStringLiteral("mnuViewTimeline"))->isChecked(), checked);
    }

    // Slices come and go from the end; canvas 0 always stays, and the canvases are the window's.
    void canvasesBelongToTheWindow()
    {
        frmMain* w = NewWindow();
        CanvasModel& added = w->LoadCanvas();
        QCOMPARE(w->CanvasCount(), 2);
        // The canvas loaded later belongs to this window, not to another open one.
        QCOMPARE(&WindowOf(added), static_cast<DocumentWindow*>(w));
        QCOMPARE(w->AddFlow1View(1)->model(), &added);
        QCOMPARE(w->AddFlow1View(1)->Index(), 1);
        w->UnloadLastCanvas();
        // The second unload finds only canvas 0 and leaves it, so the count stays at 1.
        w->UnloadLastCanvas();
        QCOMPARE(w->CanvasCount(), 1);
        QVERIFY(w->AddFlow1(0));
        QCOMPARE(w->AddFlow1(1), nullptr);
    }

    // The window's first slice has the default nodes and the filter shows the document's ticks.
    void loadingPreparesTheFirstSliceAndTheFilter()
    {
        frmMain* w = NewWindow();
        QVERIFY(LocateTemplateNode(*w->AddFlow1(0), false));
        QVERIFY(LocateTimeLineTemplateNode(*w->AddFlow1(0), false));
        // The group box lists every group of the document's settings, with General and Normal
        // chosen at first.
        QCOMPARE(w->ssDBGroups->count(), w->clsSettings().Groups().count());
        QCOMPARE(w->ssDBGroups->text(), QStringLiteral("General"));
        QCOMPARE(w->ssDBLevels->text(), QStringLiteral("Normal"));
        QCOMPARE(w->cboFont->currentText(), w->AddFlow1(0)->DefaultFont().Name);
        QVERIFY(w->cboFont->count() > 1);
        // The size list starts at 8.
        QCOMPARE(w->cboFontSize->itemText(0), QStringLiteral("8"));
        QVERIFY(!w->windowIcon().isNull());
    }

    void statusTextsAndProgress()
    {
        frmMain* w = NewWindow();
        w->DoStatus(QStringLiteral("Loading Nodes..."));
        QCOMPARE(w->DOING->text(), QStringLiteral("Loading Nodes..."));
        w->DoStatus(QString());
        QCOMPARE(w->DOING->text(), QString());
        w->setProgress(40);
        QCOMPARE(w->prg1->value(), 40);
    }

    // A resize hides the progress bar at once; 250 ms later it is back over its panel.
    void resizingHidesTheProgressBarForAWhile()
    {
        frmMain* w = NewWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Fired once after showing so that the bar starts visible; the hide seen next comes from
        // the resize alone.
        FireTimer(*w->tmrResize);
        QVERIFY(w->prg1->isVisible());
        w->resize(w->width() - 40, w->height() - 30);
        QVERIFY(!w->prg1->isVisible());
        QCOMPARE(w->tmrResize->interval(), 250);
        // Firing the 250 ms timer by hand puts the bar back without waiting.
        QVERIFY(FireTimer(*w->tmrResize));
        QVERIFY(w->prg1->isVisible());
        QCOMPARE(w->prg1->parentWidget()->objectName(), QStringLiteral("PROGRESS"));
    }

    // --- Placement ---

    void firstRunOpensMaximised()
    {
        frmMain* w = NewWindow();
        // With no WindowState stored, the window opens maximised.
        QVERIFY(w->windowState() & Qt::WindowMaximized);
    }

    void placementRoundTripsThroughTheRegistry()
    {
        QPointer<frmMain> first = NewWindow();
        first->setWindowState(Qt::WindowNoState);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        first->setGeometry(60, 40, 700, 500);
        // The window system may apply the new size later, so this waits up to PatienceMs for it.
        QTRY_COMPARE_WITH_TIMEOUT(first->size(), QSize(700, 500), PatienceMs);
        const QPoint at = first->pos();
        QVERIFY(CloseWindow(first));
        // Each value is expected as a DWORD in twips, for example a width of 700 pixels stored as
        // 10500, with state 0 for a normal window.
        for (const auto& [name, value] : {std::pair{"WindowState", 0}, std::pair{"Left", at.x() * 15},
                                          std::pair{"Top", at.y() * 15}, std::pair{"Width", 700 * 15},
                                          std::pair{"Height", 500 * 15}}) {
            const auto [type, stored] = StoredPlacement(QString::fromLatin1(name));
            QCOMPARE(type, int(REG_DWORD));
            QCOMPARE(stored, value);
        }
        // The next window reads those values back: same place, same size, not maximised.
        frmMain* second = NewWindow();
        QVERIFY(!(second->windowState() & Qt::WindowMaximized));
        QCOMPARE(second->pos(), at);
        QCOMPARE(second->size(), QSize(700, 500));
    }

    void closingAMinimisedWindowKeepsThePlacement()
    {
        // A minimised window's close writes nothing: the values stored here stay as they are and
        // Left never appears.
        StorePlacement(QStringLiteral("WindowState"), 0);
        StorePlacement(QStringLiteral("Width"), 9000);
        QPointer<frmMain> w = NewWindow();
        w->show();
        w->setWindowState(Qt::WindowMinimized);
        QVERIFY(CloseWindow(w));
        QCOMPARE(StoredPlacement(QStringLiteral("WindowState")).second, 0);
        QCOMPARE(StoredPlacement(QStringLiteral("Width")).second, 9000);
        QCOMPARE(StoredPlacement(QStringLiteral("Left")).first, 0); // never written
    }

    // A stored placement never leaves the window out of reach or too small to use.
    void storedPlacementIsClampedToTheScreen_data()
    {
        QTest::addColumn<QVariantList>("stored"); // Left, Top, Width, Height: twips, or a text
        QTest::newRow("far off to the right and below") << QVariantList{300000, 200000, 9000, 6000};
        QTest::newRow("off to the left and above") << QVariantList{-60000, -45000, 9000, 6000};
        // 30 by 15 twips is 2 by 1 pixels, far under MinimumWindowSize, so the window must grow.
        QTest::newRow("a few twips") << QVariantList{1500, 1500, 30, 15};
        QTest::newRow("larger than the screen") << QVariantList{0, 0, 1000000, 1000000};
        // Stored as REG_SZ texts that are not numbers.
        QTest::newRow("values of the wrong type") << QVariantList{"left", "top", "wide", "high"};
    }

    void storedPlacementIsClampedToTheScreen()
    {
        QFETCH(QVariantList, stored);
        StorePlacement(QStringLiteral("WindowState"), 0);
        const char* names[] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i)
            StorePlacement(QString::fromLatin1(names[i]), stored[i]);
        frmMain* w = NewWindow();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(!(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
        // The whole window must lie inside the screen's available area, not just its corner.
        QVERIFY2(area.contains(QRect(w->pos(), w->size())), qPrintable(QStringLiteral("%1,%2 %3x%4")
            .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
        // The minimum applies unless the screen itself is smaller.
        QVERIFY(w->width() >= std::min(MinimumWindowSize.width(), area.width()));
        QVERIFY(w->height() >= std::min(MinimumWindowSize.height(), area.height()));
    }

    void stateOfTheWrongTypeOpensMaximised()
    {
        // A state stored as the text "0" rather than a DWORD is not used, and the window opens
        // maximised as on a first run.
        StorePlacement(QStringLiteral("WindowState"), QStringLiteral("0"));
        QVERIFY(NewWindow()->windowState() & Qt::WindowMaximized);
    }

    // --- Closing ---

    // The shared resource form counts a window until its close goes ahead.
    void closeCalledOffKeepsTheSharedFormInUse()
    {
        QPointer<frmMain> first = NewWindow();
        QPointer<frmMain> second = NewWindow();
        // The shared frmPics form counts each open window.
        QCOMPARE(frmPics::Loaded()->UsageCount(), 2);
        first->clsSettings().Dirty = true;
        // Cancel to the save question keeps the first window open, so the count stays at 2.
        TestUi().msgBoxAnswers << MsgBoxResult::Cancel;
        QVERIFY(!CloseWindow(first));
        QCOMPARE(frmPics::Loaded()->UsageCount(), 2);
        QVERIFY(CloseWindow(second));
        QCOMPARE(frmPics::Loaded()->UsageCount(), 1);
        // The window that stayed keeps working with the shared lists and pictures.
        QVERIFY(first->cboFont->count() > 1);
        first->LoadCanvas();
        // No closes without saving; with the last window gone the shared form is unloaded and
        // Loaded() returns nullptr.
        TestUi().msgBoxAnswers << MsgBoxResult::No;
        QVERIFY(CloseWindow(first));
        QCOMPARE(frmPics::Loaded(), nullptr);
    }

    void closingOneWindowLeavesTheOthers()
    {
        QPointer<frmMain> a = NewWindow();
        QPointer<frmMain> b = NewWindow();
        // A second slice on a map without changes still closes without a message box.
        a->LoadCanvas();
        QVERIFY(CloseWindow(a));
        QCOMPARE(frmMain::Windows(), QList<frmMain*>{b});
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    // The question on closing a window with unsaved changes, and what each answer leaves.
    void closeQuestion_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("answer");    // the question's answer; 0: no question expected
        QTest::addColumn<QString>("saveTo"); // the save dialog's answer: "" cancels; "@" a file; "!" a folder that is not there
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("no changes") << false << 0 << "" << true << false;
        QTest::newRow("No closes without saving") << true << int(MsgBoxResult::No) << "" << true << false;
        QTest::newRow("Cancel keeps the window") << true << int(MsgBoxResult::Cancel) << "" << false << false;
        QTest::newRow("Yes saves, then closes") << true << int(MsgBoxResult::Yes) << "@" << true << true;
        QTest::newRow("Yes, save dialog cancelled") << true << int(MsgBoxResult::Yes) << "" << false << false;
        QTest::newRow("Yes, the save fails") << true << int(MsgBoxResult::Yes) << "!" << false << false;
    }

    void closeQuestion()
    {
        QFETCH(bool, dirty);
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Closing.qmap"));
        QPointer<frmMain> w = NewWindow();
        QPointer<frmMain> other = NewWindow();
        w->AddFlow1(0)->Nodes().Add(100, 100, 1000, 600)->setDescription(QStringLiteral("kept"));
        w->clsSettings().Dirty = dirty;
        // An answer is queued only for rows that expect the question.
        if (answer)
            TestUi().msgBoxAnswers << answer;
        // "@" answers the save dialog with a file in the temporary folder; "!" instead gives the
        // document a path in a missing folder, and that row expects an error box after the
        // question.
        if (saveTo == QLatin1String("@"))
            TestUi().fileAnswers << file;
        else if (saveTo == QLatin1String("!"))
            w->clsSettings().setDatabase(dir.filePath(QStringLiteral("gone/Closing.qmap")));
        else
            TestUi().fileAnswers << QString();

        QCOMPARE(CloseWindow(w), closed);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.isEmpty(), answer == 0);
        if (answer) {
            QCOMPARE(boxes[0].text, QStringLiteral("Save Changes?"));
            // The style is the sum of the two flags, three buttons and the question icon.
            QCOMPARE(boxes[0].style, MsgBoxStyle::YesNoCancel + MsgBoxStyle::Question);
            QCOMPARE(boxes[0].title, QStringLiteral("Quillmere"));
        }
        if (saveTo == QLatin1String("!")) {
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(boxes[1].title, QStringLiteral("Error in frmMain: Sub Form_QueryUnload"));
        }
        QCOMPARE(QFile::exists(file), written);
        // A window that stays keeps its changes and its use of the shared form.
        QCOMPARE(frmPics::Loaded()->UsageCount(), closed ? 1 : 2);
        if (!closed) {
            QVERIFY(w->clsSettings().Dirty);
            CanvasModel* canvas = w->AddFlow1(0);
            // The node added above is the last one, and a window that stays must still have it.
            QCOMPARE(canvas->nodeAt(canvas->nodeCount() - 1)->Description(), QStringLiteral("kept"));
        }
        QVERIFY(other);
    }

    // A window busy loading or saving its map does not close.
    void busyWindowStays()
    {
        QPointer<frmMain> w = NewWindow();
        // While busy the close is refused; once cleared, the same window closes.
        w->setBusy(true);
        QVERIFY(!CloseWindow(w));
        w->setBusy(false);
        QVERIFY(CloseWindow(w));
    }
};

QM_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
