/*
 * Tests a set of small widgets and helpers. ucEctchedLines draws two lines twenty twips apart.
 * frmPrompt asks about opening a file at startup and reports the answer. cProgressOnStatusBar
 * moves a progress bar into a named status-bar panel. clsLockWindowUpdate holds one widget's
 * updates off, clsCompactPath shortens a path to fit a width, and the focus helpers name the
 * focused control. Dialogs and message boxes run without a person through ModalDriver and TestUi,
 * whose record init clears before each test.
 */
#include "AppError.h"
#include "FailureHelpers.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "cProgressOnStatusBar.h"
#include "clsCompactPath.h"
#include "clsLockWindowUpdate.h"
#include "focus.h"
#include "frmPrompt.h"
#include "ucEctchedLines.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace {
// Renders the widget and returns one pixel's colour with the alpha byte masked off, so it compares
// with the plain RGB constants below.
QRgb At(QWidget& w, int x, int y) { return w.grab().toImage().pixel(x, y) & 0xFFFFFF; }
constexpr QRgb Grey = 0x808080;
constexpr QRgb White = 0xFFFFFF;
}

class TestSmallWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    // The line ends are in twips: a 100 by 30 widget gives 1500 by 450, which is 15 twips per
    // pixel. The second line, 20 twips off, lands on the next pixel, so the first line is grey at
    // row 0 and the second is white at row 1.
    void etchedLinesLieTwentyTwipsApart()
    {
        ucEctchedLines lines;
        QVERIFY(lines.Vertical());
        lines.resize(100, 30);
        // The orientation is changed once by property name and once through setVertical, and each
        // route is checked.
        lines.setProperty("Vertical", false);
        QCOMPARE(lines.lin1(), QLineF(0, 0, 1500, 0));
        QCOMPARE(lines.lin2(), QLineF(0, 20, 1500, 20));
        QCOMPARE(At(lines, 50, 0), Grey);
        QCOMPARE(At(lines, 50, 1), White);

        lines.setVertical(true);
        QCOMPARE(lines.lin1(), QLineF(0, 0, 0, 450));
        QCOMPARE(lines.lin2(), QLineF(20, 0, 20, 450));
        QCOMPARE(At(lines, 0, 15), Grey);
        QCOMPARE(At(lines, 1, 15), White);
        // After the switch, the top row no longer shows the old grey horizontal line.
        QVERIFY(At(lines, 50, 0) != Grey);
    }

    // A fresh prompt shows its default texts with %FILE% still in place, reports no Yes click and
    // has the box unticked.
    void promptShowsItsTexts()
    {
        frmPrompt prompt;
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Startup"));
        QCOMPARE(prompt.lbl->text(), QStringLiteral("Would you like to open %FILE%?"));
        QCOMPARE(prompt.chkNotAgain->text(), QStringLiteral("Don't show me again"));
        QCOMPARE(prompt.cmdYes->text(), QStringLiteral("&Yes"));
        QCOMPARE(prompt.cmdNo->text(), QStringLiteral("&No"));
        QVERIFY(!prompt.ClickYes());
        QVERIFY(!prompt.chkNotAgain->isChecked());
    }

    void promptAnswers_data()
    {
        // switched lists the arguments SetStartupPrompt gets. Ticking the box before Yes or No
        // calls it once with false, while closing the window does not call it even when the box is
        // ticked.
        QTest::addColumn<QString>("answer"); // "yes", "no" or "close"
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("clickYes");
        QTest::addColumn<QList<bool>>("switched");
        QTest::newRow("yes") << "yes" << false << true << QList<bool>{};
        QTest::newRow("yes, not again") << "yes" << true << true << QList<bool>{false};
        QTest::newRow("no") << "no" << false << false << QList<bool>{};
        QTest::newRow("no, not again") << "no" << true << false << QList<bool>{false};
        QTest::newRow("closed, box ticked") << "close" << true << false << QList<bool>{};
    }

    void promptAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ticked);
        QFETCH(bool, clickYes);
        QFETCH(QList<bool>, switched);
        frmPrompt prompt;
        QList<bool> calls;
        prompt.SetStartupPrompt = [&](bool show) { calls << show; };
        // The driver acts once the prompt is showing modally, so exec() returns after the click or
        // the close; ran and timedOut confirm that it acted in time.
        ModalDriver driver([&](QWidget* w) {
            QCOMPARE(w, &prompt);
            prompt.chkNotAgain->setChecked(ticked);
            if (answer == QLatin1String("yes"))
                prompt.cmdYes->click();
            else if (answer == QLatin1String("no"))
                prompt.cmdNo->click();
            else
                prompt.close();
        });
        prompt.exec();
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(prompt.ClickYes(), clickYes);
        QCOMPARE(calls, switched);
    }

    void promptReportsAFailedSwitch()
    {
        // The setting cannot be written: the error box names the button, the window stays.
        frmPrompt prompt;
        // SetStartupPrompt raises the error a failed settings write would, and the error box title
        // names the form and the click handler.
        prompt.SetStartupPrompt = [](bool) { Raise(ErrNo::Registry, QStringLiteral("Failed to set registry value")); };
        prompt.show();
        prompt.chkNotAgain->setChecked(true);
        prompt.cmdNo->click();
        QVERIFY(prompt.isVisible());
        const auto boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in frmPrompt: Sub cmdNo_Click"));
    }

    // The status bar holds a label named DOING and a 150-pixel panel named PROGRESS.
    // SetProgressBar finds the panel by object name and moves the bar into it from owner.
    void progressBarGoesIntoItsPanel()
    {
        QStatusBar bar;
        bar.resize(600, 24);
        auto* doing = new QLabel;
        doing->setObjectName(QStringLiteral("DOING"));
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("PROGRESS"));
        panel->setFixedWidth(150);
        bar.addWidget(doing, 1);
        bar.addPermanentWidget(panel);
        QWidget owner;
        auto* progress = new QProgressBar(&owner);
        cProgressOnStatusBar::SetProgressBar(progress, &bar);
        QCOMPARE(progress->parentWidget(), panel);
        QCOMPARE(cProgressOnStatusBar::Panel(&bar, QStringLiteral("PROGRESS")), panel);
        bar.show();
        // The panel's width settles only after the bar is shown and laid out, so it is polled for
        // up to PatienceMs.
        QTRY_COMPARE_WITH_TIMEOUT(panel->width(), 150, PatienceMs);
        // 40 twips in from the left and top, 30 from the right and bottom.
        QCOMPARE(progress->geometry(), QRect(3, 3, 150 - 3 - 2, panel->height() - 3 - 2));
    }

    // With no PROGRESS panel the bar is still moved into the status bar but keeps its geometry.
    void progressBarWithoutAPanelStaysWhereItWas()
    {
        QStatusBar bar;
        QWidget owner;
        auto* progress = new QProgressBar(&owner);
        progress->setGeometry(10, 2, 80, 12);
        cProgressOnStatusBar::SetProgressBar(progress, &bar);
        QCOMPARE(progress->parentWidget(), &bar);
        QCOMPARE(progress->geometry(), QRect(10, 2, 80, 12));
    }

    // A lock holds updates off on one widget at a time and turns them back on when moved elsewhere
    // or destroyed. A widget frozen before locking stays frozen after its lock goes, and deleting
    // the locked widget clears the lock's handle.
    void lockFreezesForItsLife()
    {
        QWidget a, b, frozenBefore;
        frozenBefore.setUpdatesEnabled(false);
        {
            clsLockWindowUpdate lock;
            lock.setHwnd(&a);
            QVERIFY(!a.updatesEnabled());
            lock.setHwnd(&b); // one window at a time
            QVERIFY(a.updatesEnabled());
            QVERIFY(!b.updatesEnabled());
            clsLockWindowUpdate other;
            other.setHwnd(&frozenBefore);
        }
        QVERIFY(b.updatesEnabled());
        QVERIFY(!frozenBefore.updatesEnabled());
        auto* gone = new QWidget;
        clsLockWindowUpdate lock;
        lock.setHwnd(gone);
        delete gone;
        QCOMPARE(lock.hwnd(), nullptr);
    }

    void compactPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("room"); // the width of this text is the room there is
        QTest::addColumn<int>("less");     // pixels less than that
        QTest::addColumn<QString>("shown");
        const QString longPath = QStringLiteral("/home/ann/documents/maps/plan.qm");
        // A path that fits is unchanged. Otherwise folders are dropped from the end toward the
        // start and replaced by ..., keeping the first folder and the file name. With no room at
        // all, that shortest form is returned.
        QTest::newRow("fits") << longPath << longPath << 0 << longPath;
        QTest::newRow("one folder dropped") << longPath << "/home/ann/documents/.../plan.qm" << 0
                                            << "/home/ann/documents/.../plan.qm";
        QTest::newRow("two folders dropped") << longPath << "/home/ann/documents/.../plan.qm" << 1
                                             << "/home/ann/.../plan.qm";
        QTest::newRow("only the start left") << longPath << "/home/ann/.../plan.qm" << 1 << "/home/.../plan.qm";
        QTest::newRow("no room at all") << longPath << "" << 0 << "/home/.../plan.qm";
        QTest::newRow("nothing between start and name") << "/home/plan.qm" << "" << 0 << "/home/plan.qm";
        // Backslash paths and relative paths are shortened the same way.
        QTest::newRow("system path") << "C:\\Users\\Ann\\Documents\\plan.qm" << "C:\\Users\\...\\plan.qm" << 0
                                     << "C:\\Users\\...\\plan.qm";
        QTest::newRow("relative path") << "maps/2004/spring/plan.qm" << "maps/2004/.../plan.qm" << 0
                                       << "maps/2004/.../plan.qm";
    }

    void compactPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, room);
        QFETCH(int, less);
        QFETCH(QString, shown);
        QLabel label;
        const QFontMetrics fm = label.fontMetrics();
        // The room given is the room text's width minus less, so less 1 leaves one pixel too few
        // for that text and forces out one more folder.
        QCOMPARE(clsCompactPath::CompactedPathSh(path, fm.horizontalAdvance(room) - less, fm), shown);
    }

    // Each control is sized to the shortened text plus 7 pixels, compacted, then widened, and the
    // shortened text stays. Compacting again in the wide label gives back the whole path, and a
    // plain QWidget is refused with error 438.
    void compactPathIntoControls()
    {
        const QString path = QStringLiteral("/home/ann/documents/maps/plan.qm");
        QLabel label;
        QLineEdit edit;
        for (QWidget* control : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&edit)}) {
            control->resize(label.fontMetrics().horizontalAdvance(QStringLiteral("/home/ann/.../plan.qm")) + 7, 20);
            clsCompactPath::CompactPathIntoControl(control, path);
            control->resize(1000, 20);
        }
        QCOMPARE(label.text(), QStringLiteral("/home/ann/.../plan.qm"));
        QCOMPARE(edit.text(), QStringLiteral("/home/ann/.../plan.qm"));
        clsCompactPath::CompactPathIntoControl(&label, path);
        QCOMPARE(label.text(), path);
        QWidget plain;
        QCOMPARE(ErrorOf([&] { clsCompactPath::CompactPathIntoControl(&plain, path); }).Number, 438L);
    }

    // Focus arrives only once the window is active, so GetEditFocus is polled. GetClass then names
    // the widget's class, and gives an empty string for null.
    void focusedWidgetAndItsClass()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(GetEditFocus(), edit, PatienceMs);
        QCOMPARE(GetClass(GetEditFocus()), QStringLiteral("QLineEdit"));
        QCOMPARE(GetClass(nullptr), QString());
    }
};

QM_TEST_MAIN(TestSmallWindows)
#include "test_smallwindows.moc"
