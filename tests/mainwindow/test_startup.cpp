/*
 * Tests the program's start-up path: how the arguments become one command text, how ProcessCommand
 * opens a named map in the first window or a new one, how Main copes with a refused journal of the
 * blank map, the stored "DontStartup" answer and the Startup-folder offer, the templates-bar menu
 * check, the splash wait and what the splash form shows. Time-driven code reads StartupClock,
 * which the tests replace with a SteppingClock and restore afterwards, so every wait takes a known
 * number of readings. Modal forms are answered through ModalDriver callbacks and the TestUi answer
 * queues, and cleanup removes every window and the splash between tests.
 */
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "cRegistry.h"
#include "clsfrmMain.h"
#include "frmPrompt.h"
#include "frmSplash.h"
#include "regsettings.h"
#include "startup.h"
#include "version.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <sys/stat.h>

namespace {
// Stores a value for the start-up offer; a null string writes nothing, which the data tables use
// to mean "no value", while an empty but non-null string is still saved.
void StoreDontStartup(const QString& value)
{
    if (!value.isNull())
        SaveSet(QStringLiteral("DontStartup"), value);
}

// A clock that reads first, then moves on by step at each reading, back to 0 at midnight.
struct SteppingClock {
    // Seconds since midnight; each reading is followed by one step.
    double now;
    double step;
    double operator()()
    {
        const double reading = now;
        now += step;
        // Wraps a full day, so with now 86399.875 and step 0.125 the next reading is 0, not 86400.
        if (now >= 86400)
            now -= 86400;
        return reading;
    }
};
}

class TestStartup : public MainWindowTest {
    Q_OBJECT
private slots:
    // Runs after every test function, so no window or splash carries over into the next test.
    void cleanup()
    {
        DeleteAllWindows();
        frmSplash::Unload();
    }

    void commandLineText_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one path") << QStringList{"/maps/plan.qmap"} << "/maps/plan.qmap";
        // Split arguments are joined with one blank each, giving the path back with its spaces.
        QTest::newRow("a path the shell split at its blanks")
            << QStringList{"/maps/my", "big", "plan.qmap"} << "/maps/my big plan.qmap";
        QTest::newRow("quotes kept for later") << QStringList{"\"/maps/plan.qmap\""} << "\"/maps/plan.qmap\"";
        // The fault box's mode gives no command text, with or without an argument after the
        // switch.
        QTest::newRow("the fault box's mode") << QStringList{"--fault-box", "Access Violation"} << "";
        QTest::newRow("the fault box's mode alone") << QStringList{"--fault-box"} << "";
    }

    void commandLineText()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        QCOMPARE(CommandLineText(arguments), text);
    }

    // The command line names a map; quotes at its ends go; anything else opens nothing, silently.
    void processCommand_data()
    {
        QTest::addColumn<QString>("command"); // @ stands for the map's path, which holds blanks
        QTest::addColumn<bool>("firstDirty");
        QTest::addColumn<int>("openedIn");    // 0 the first window, 1 a new window, -1 none
        QTest::newRow("in quotes") << "\"@\"" << false << 0;
        QTest::newRow("only a trailing quote") << "@\"" << false << 0;
        QTest::newRow("only a leading quote") << "\"@" << false << 0;
        QTest::newRow("blanks without quotes") << "@" << false << 0;
        // A dirty first window is not replaced: the map goes to a second window and the first
        // keeps no database.
        QTest::newRow("unsaved changes in the first window") << "@" << true << 1;
        // Once the quote at an end is removed, nothing is left to open.
        QTest::newRow("a single quote") << "\"" << false << -1;
        QTest::newRow("a folder") << "@folder" << false << -1;
        QTest::newRow("a file that is not there") << "@.missing" << false << -1;
        QTest::newRow("nothing") << "" << false << -1;
    }

    void processCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, firstDirty);
        QFETCH(int, openedIn);
        QTemporaryDir dir;
        const QString map = dir.filePath(QStringLiteral("My Maps/big plan.qmap"));
        MakeMap(map);
        // Makes a folder whose path is the map's plus "folder", so the "@folder" row names a
        // directory, not a file.
        QDir().mkpath(map + QStringLiteral("folder"));
        frmMain* first = NewWindow();
        first->clsSettings().Dirty = firstDirty;
        ProcessCommand(*first, QString(command).replace(QLatin1Char('@'), map));

        const QList<frmMain*> windows = frmMain::Windows();
        QCOMPARE(windows.size(), openedIn == 1 ? 2 : 1);
        // The first window holds the map only in the rows that open it there; a new window or a
        // failed command leaves it empty.
        QCOMPARE(first->clsSettings().Database(), openedIn == 0 ? map : QString());
        if (openedIn == 1)
            QCOMPARE(windows.last()->clsSettings().Database(), map);
        // Rows that open nothing must also show no box at all.
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // A blank map whose journal is refused costs a window no more than the groups and levels it
    // gives: start-up shows one box naming the journal, then a whole window, which opens the map
    // of the command line, and File > Open works.
    void aRefusedJournalOfTheBlankMapLeavesAWholeWindow_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("withMap");
        // Four rows: each journal kind, with and without a map on the command line.
        for (const char* kind : {"named pipe", "link"})
            for (bool withMap : {true, false})
                QTest::addRow("%s, %s", kind, withMap ? "a map on the command line" : "no command line")
                    << QString::fromLatin1(kind) << withMap;
    }

    void aRefusedJournalOfTheBlankMapLeavesAWholeWindow()
    {
        QFETCH(QString, journal);
        QFETCH(bool, withMap);
        TempAppFolder app;
        QTemporaryDir dir;
        const QString map = dir.filePath(QStringLiteral("plan.qmap"));
        const QString other = dir.filePath(QStringLiteral("other.qmap"));
        MakeMap(map);
        MakeMap(other);
        // The journal sits in the application folder beside the template, where start-up looks for
        // it.
        const QString journalPath = app.path(QStringLiteral("template.tpl-journal"));
        if (journal == QLatin1String("named pipe")) {
            // A named pipe with owner read and write stands in the journal's place; mkfifo returns
            // 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(journalPath).constData(), 0600), 0);
        } else {
            WriteFile(dir.filePath(QStringLiteral("elsewhere")), "journal bytes");
            // A symbolic link to a regular file elsewhere is the other kind of refused journal.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), journalPath));
        }
        // Clears earlier prompts so only the boxes raised by Main are counted.
        TestUi().clear();

        const auto savedClock = StartupClock;
        // A moving clock lets any clock-based wait in Main end after a few readings instead of
        // real seconds.
        StartupClock = SteppingClock{100, 0.25};
        SetCommand(withMap ? map : QString());
        Main();
        // The command is reset and the clock restored so later tests see neither.
        SetCommand(QString());
        StartupClock = savedClock;

        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        // The one box is titled after the form's load routine and must name the journal file.
        QCOMPARE(boxes.first().title, QStringLiteral("Error in frmMain: Sub Form_Load"));
        QVERIFY2(boxes.first().text.contains(QStringLiteral("template.tpl-journal")), qPrintable(boxes.first().text));
        frmMain* w = FirstMainWindow();
        QVERIFY(w && w->isVisible());
        // Whole: its menus built, its toolbar buttons with their pictures and words.
        QVERIFY(w->SmartMenuXP1a.MenuItems.Key2ID(QStringLiteral("mnuFileOpen")) != 0);
        QAction* open = w->ToolbarButton(w->tlbMain, QStringLiteral("OPEN"));
        QVERIFY(open && !open->icon().isNull());
        QCOMPARE(open->text(), QStringLiteral("Open Map"));
        QCOMPARE(w->clsSettings().Database(), withMap ? map : QString());
        QCOMPARE(w->Caption(),
                 withMap ? QStringLiteral("Quillmere - plan.qmap") : QStringLiteral("Untitled - Quillmere"));
        if (!withMap)
            QCOMPARE(w->clsSettings().Groups().count(), 0);

        TestUi().clear();
        // Answers the open dialog of File > Open with the second map, proving the window still
        // opens files.
        TestUi().fileAnswers << other;
        ChooseMenuItem(*w, QStringLiteral("mnuFileOpen"));
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
        QCOMPARE(w->clsSettings().Database(), other);
    }

    void startupPromptEnabled_data()
    {
        QTest::addColumn<QString>("stored"); // null: no value
        QTest::addColumn<bool>("enabled");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("no number") << "yes" << true;
        // A leading number decides: "1 please" turns the offer off, while text with no number,
        // like "yes", counts as on.
        QTest::newRow("number first") << "1 please" << false;
        QTest::newRow("empty") << "" << true;
    }

    void startupPromptEnabled()
    {
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        StoreDontStartup(stored);
        QCOMPARE(StartupPromptEnabled(), enabled);
    }

    void setStartupPromptChecksEveryWindow()
    {
        frmMain* a = NewWindow();
        frmMain* b = NewWindow();
        // Turning the prompt off stores "1" and unchecks the menu item in both windows, both the
        // tracked state and the QAction.
        SetStartupPrompt(false);
        QCOMPARE(GetSet(QStringLiteral("DontStartup")), QStringLiteral("1"));
        for (frmMain* w : {a, b}) {
            QVERIFY(!w->MenuChecked(QStringLiteral("mnuViewStartup")));
            QVERIFY(!w->MenuItem(QStringLiteral("mnuViewStartup"))->isChecked());
        }
        SetStartupPrompt(true);
        QCOMPARE(GetSet(QStringLiteral("DontStartup")), QStringLiteral("0"));
        for (frmMain* w : {a, b})
            QVERIFY(w->MenuItem(QStringLiteral("mnuViewStartup"))->isChecked());
    }

    // The offer of a map from the Startup folder, with what the user answers.
    void startupOffer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dontStartup"); // null: no value
        QTest::addColumn<QStringList>("startupFiles");
        QTest::addColumn<QString>("answer");      // "yes", "no"; "" when no prompt is expected
        QTest::addColumn<bool>("notAgain");
        QTest::addColumn<QString>("storedAfter");
        // Zeta.qmap is made first, yet the prompt names Alpha.qmap; notes.txt is no map and is
        // never offered.
        const QStringList two{"Zeta.qmap", "Alpha.qmap", "notes.txt"};
        QTest::newRow("no answer stored, No") << "" << QString() << two << "no" << false << "0";
        QTest::newRow("no, and not again") << "" << QString() << two << "no" << true << "1";
        QTest::newRow("offer on, Yes") << "" << "0" << two << "yes" << false << "0";
        QTest::newRow("offer off") << "" << "1" << two << "" << false << "1";
        // A command line suppresses the offer and stores no answer at all.
        QTest::newRow("a command line was given") << "/nowhere/plan.qmap" << QString() << two << "" << false << "";
        // An empty Startup folder shows no prompt but still stores "0".
        QTest::newRow("empty Startup folder") << "" << QString() << QStringList{} << "" << false << "0";
        // A stored text that is no number is treated as "offer on": the prompt shows and "0" is
        // stored after it.
        QTest::newRow("a value that is no number") << "" << "never" << QStringList{"Alpha.qmap"} << "no" << false
                                                   << "0";
    }

    void startupOffer()
    {
        QFETCH(QString, command);
        QFETCH(QString, dontStartup);
        QFETCH(QStringList, startupFiles);
        QFETCH(QString, answer);
        QFETCH(bool, notAgain);
        QFETCH(QString, storedAfter);
        TempAppFolder app;
        for (const QString& name : startupFiles)
            MakeMap(app.path(QStringLiteral("Startup/") + name));
        StoreDontStartup(dontStartup);
        frmMain* first = NewWindow();
        frmMain* other = NewWindow();

        QString label;
        // Runs when a modal form shows: records its question, sets the "not again" box and clicks
        // Yes or No.
        ModalDriver driver([&](QWidget* w) {
            auto* prompt = qobject_cast<frmPrompt*>(w);
            QVERIFY(prompt);
            label = prompt->lbl->text();
            prompt->chkNotAgain->setChecked(notAgain);
            (answer == QLatin1String("yes") ? prompt->cmdYes : prompt->cmdNo)->click();
        });
        ProcessStartup(*first, command);

        // The prompt must appear exactly when the row expects an answer.
        QCOMPARE(driver.ran(), !answer.isEmpty());
        QVERIFY(!driver.timedOut());
        if (!answer.isEmpty())
            QCOMPARE(label, QStringLiteral("Would you like to open Alpha.qmap?"));
        QCOMPARE(GetSet(QStringLiteral("DontStartup")), storedAfter);
        const bool checked = storedAfter == QLatin1String("0");
        // Menu checks are compared only when an answer is stored; checked means the offer is on,
        // "0".
        if (!storedAfter.isEmpty())
            for (frmMain* w : {first, other}) {
                QCOMPARE(w->MenuChecked(QStringLiteral("mnuViewStartup")), checked);
                QCOMPARE(w->MenuItem(QStringLiteral("mnuViewStartup"))->isChecked(), checked);
            }
        const QString opened = answer == QLatin1String("yes") ? app.path(QStringLiteral("Startup/Alpha.qmap")) : QString();
        QCOMPARE(first->clsSettings().Database(), opened);
        // Only the window given to ProcessStartup opens the offered map.
        QCOMPARE(other->clsSettings().Database(), QString());
    }

    // Whatever the offer did, every window shows whether the templates-bar question is asked.
    void templatePromptCheckFollowsTheStoredAnswer_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no value
        QTest::addColumn<bool>("checked");
        QTest::newRow("no answer") << QVariant() << true;
        // -1 means "ask again" and leaves the item checked, while 2 counts as an answer and
        // unchecks it.
        QTest::newRow("ask again") << QVariant(-1) << true;
        QTest::newRow("answered") << QVariant(2) << false;
        QTest::newRow("a text is no answer") << QVariant("2") << true;
    }

    void templatePromptCheckFollowsTheStoredAnswer()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        // "1" turns the Startup offer off, so no prompt interrupts ProcessStartup here.
        StoreDontStartup(QStringLiteral("1"));
        frmMain* first = NewWindow();
        frmMain* other = NewWindow();
        // Each menu starts at the opposite of the expected state, so the comparison proves
        // ProcessStartup set it.
        for (frmMain* w : {first, other})
            w->setMenuChecked(QStringLiteral("mnuViewRBPrompt"), !checked);
        if (stored.isValid()) {
            cRegistry reg;
            reg.ClassKey = HKEY_CURRENT_USER;
            reg.SectionKey = QStringLiteral("SOFTWARE\\Quillmere");
            reg.ValueKey = QStringLiteral("RB_Bar");
            // An int is written as a DWORD and anything else as a string, so the "2" row stores
            // text, which counts as no answer.
            reg.ValueType = stored.typeId() == QMetaType::Int ? REG_DWORD : REG_SZ;
            reg.setValue(stored);
        }
        ProcessStartup(*first, QString());
        for (frmMain* w : {first, other}) {
            QCOMPARE(w->MenuChecked(QStringLiteral("mnuViewRBPrompt")), checked);
            QCOMPARE(w->MenuItem(QStringLiteral("mnuViewRBPrompt"))->isChecked(), checked);
        }
    }

    // The splash stays up until the clock reads r0 rounded to a whole second (halves to even)
    // plus one; the loading time counts, and midnight ends the wait.
    void splashWait_data()
    {
        QTest::addColumn<double>("r0");
        QTest::addColumn<double>("firstReading");
        QTest::addColumn<int>("pumps");
        // Target 101; readings 100.25 to 100.875 by 0.125 are six below it, each pumping once.
        QTest::newRow("a quarter past: up to the next second") << 100.25 << 100.25 << 6;
        // 100.75 rounds to 101, target 102; ten readings from 100.75 to 101.875.
        QTest::newRow("three quarters: up to the second after next") << 100.75 << 100.75 << 10;
        // 100.5 rounds to 100, target 101; readings 100.5 to 100.875 give four pumps.
        QTest::newRow("a half rounds down to even") << 100.5 << 100.5 << 4;
        // 101.5 rounds to 102, target 103; readings 101.5 to 102.875 give twelve pumps.
        QTest::newRow("a half rounds up to even") << 101.5 << 101.5 << 12;
        // The first reading, 101.5, is already past the target 101, so nothing is pumped.
        QTest::newRow("loading took longer") << 100.25 << 101.5 << 0;
        // Target 86401; one pump at 86399.875, then the clock wraps to 0 and the wait ends.
        QTest::newRow("midnight ends the wait") << 86399.75 << 86399.875 << 1;
    }

    void splashWait()
    {
        QFETCH(double, r0);
        QFETCH(double, firstReading);
        QFETCH(int, pumps);
        const auto saved = StartupClock;
        StartupClock = SteppingClock{firstReading, 0.125};
        int pumped = 0;
        // The callback counts how often the wait pumps events.
        SplashWait(r0, [&] { ++pumped; });
        StartupClock = saved;
        QCOMPARE(pumped, pumps);
    }

    void splashKeepsItsDesignWithoutSplashJpg()
    {
        TempAppFolder app;
        // Only twomen.jpg exists and it is no picture, with no Splash.jpg, so both image slots
        // stay empty.
        app.write(QStringLiteral("images/twomen.jpg"), "not read");
        frmSplash* splash = frmSplash::Load();
        QCOMPARE(splash->Label1->text(), QStringLiteral("Quillmere"));
        QCOMPARE(splash->Label5->text(), VersionText());
        QVERIFY(splash->Image1->pixmap().isNull());
        QVERIFY(splash->Image2->pixmap().isNull());
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        // Saves a grab of the shown splash to the test binary folder for inspection.
        splash->grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/splash.png"));
        QVERIFY(splash->Label6->width() >= splash->Label6->minimumSizeHint().width());
    }

    void splashJpgFillsTitleVersionAndPictures()
    {
        TempAppFolder app;
        // Splash.jpg only needs to exist for the title, version and pictures to be filled in.
        app.write(QStringLiteral("Splash.jpg"), "its content is never read");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QDir().mkpath(app.path(QStringLiteral("images")));
        QVERIFY(picture.save(app.path(QStringLiteral("images/twomen.jpg"))));
        QVERIFY(picture.save(app.path(QStringLiteral("images/LOGO.jpg"))));
        const QString title = sTitle;
        // The title is read while the splash loads, so it is set just around Load and restored.
        sTitle = QStringLiteral("Planning Desk");
        frmSplash* splash = frmSplash::Load();
        sTitle = title;
        QCOMPARE(splash->Label1->text(), QStringLiteral("Planning Desk"));
        QCOMPARE(splash->Label5->text(), VersionText());
        QCOMPARE(splash->Label6->text(), LegalCopyright());
        QCOMPARE(splash->Image1->pixmap().size(), QSize(40, 30));
        QCOMPARE(splash->Image2->pixmap().size(), QSize(40, 30));
    }

    // A window that loads while no splash is shown writes on a hidden one, gone at the end; a
    // splash on screen stays for start-up to close.
    void loadingWindowTidiesAHiddenSplash()
    {
        NewWindow();
        // A window loaded with no splash on screen leaves no splash loaded behind it.
        QVERIFY(!frmSplash::Loaded());
        frmSplash::Load()->show();
        NewWindow();
        QVERIFY(frmSplash::Loaded());
        // A splash already shown stays loaded for start-up to close, with its progress text left
        // empty.
        QCOMPARE(frmSplash::Loaded()->lblDoing->text(), QString());
    }
};

QM_TEST_MAIN(TestStartup)
#include "test_startup.moc"
