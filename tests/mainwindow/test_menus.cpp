/*
 * Tests the main window's menus: the command table in SmartMenuXP1a, the window's own menu bar,
 * and the two toolbars. Each test first sets the stored state the window reads: the author flag,
 * the recent-files list, settings, registry values and printers. It then makes a window with
 * NewWindow and compares table entries, found by key or id, with the matching QAction from
 * MenuItem. The fixture saves bAuthor once and restores it after every test, and it clears the
 * test UI's printer list before each test.
 */
#include "MainWindowTestKit.h"
#include "cRegistry.h"
#include "clsMRU.h"
#include "regsettings.h"
#include "vocabulary.h"
#include "windowmenu.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {
// Keys of the command table in order, and the parent of each.
QStringList Keys(const SmartMenuXP::ItemTable& t)
{
    // Table ids run from 1 to Count(), so an item's place in the returned list is its id minus 1;
    // separators come back with an empty key.
    QStringList keys;
    for (int id = 1; id <= t.Count(); ++id)
        keys << t.ItemKey(id);
    return keys;
}

// Makes files for the recent-files list, most recent first.
QStringList RecentFiles(const QTemporaryDir& dir, int count)
{
    QStringList paths;
    // Creates an empty file at each path, named "Recent 0" to "Recent count-1", so the list has
    // real files to offer.
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("Recent %1.qmap").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        paths << path;
    }
    // Added from last to first, so paths[0] is added last; in a most-recent-first list it then
    // comes first, matching the order of the returned list.
    for (int i = count - 1; i >= 0; --i)
        clsMRU().AddFile(paths[i]);
    return paths;
}
}

class TestMenus : public MainWindowTest {
    Q_OBJECT
    bool author = false;

private slots:
    void initTestCase()
    {
        MainWindowTest::initTestCase();
        author = bAuthor;
    }
    void init()
    {
        MainWindowTest::init();
        // Cleared so that a printer list set by printingNeedsAPrinter does not carry over into
        // later tests.
        TestUi().printers.clear();
    }
    void cleanup()
    {
        bAuthor = author;
        // Removes the windows made by NewWindow so that each test starts with none.
        DeleteAllWindows();
    }

    void commandTable_data()
    {
        QTest::addColumn<bool>("author");
        QTest::addColumn<int>("recentFiles");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fileMenu"); // the File menu's keys from Save As to Exit
        // Counts: 67 items with neither extra. The template item plus four recent files plus their
        // separator gives 67 + 1 + 4 + 1 = 73. Six recent files still show only four, which gives
        // 67 + 4 + 1 = 72.
        QTest::newRow("neither template item nor recent files")
            << false << 0 << 67
            << QStringList{"mnuFileSaveAs", "mnuFileSep1", "mnuFileImport", "mnuFileExport", "mnuFileExportPicture",
                           "mnuFileSep2", "mnuFilePageSetup", "mnuFilePrint", "mnuFilePrintPreview", "mnuFileSep3",
                           "mnuFileExit"};
        QTest::newRow("template item and four recent files") << true << 4 << 73 << QStringList{};
        QTest::newRow("six recent files show four") << false << 6 << 72 << QStringList{};
    }

    void commandTable()
    {
        QFETCH(bool, author);
        QFETCH(int, recentFiles);
        QFETCH(int, count);
        QFETCH(QStringList, fileMenu);
        bAuthor = author;
        QTemporaryDir dir;
        const QStringList recent = RecentFiles(dir, recentFiles);
        frmMain* w = NewWindow();
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        QCOMPARE(t.Count(), count);
        const QStringList keys = Keys(t);
        if (!fileMenu.isEmpty()) {
            // The File menu's keys are checked as one contiguous run starting at Save As; rows
            // with an empty list skip this check.
            const int from = int(keys.indexOf(QStringLiteral("mnuFileSaveAs")));
            QCOMPARE(keys.mid(from, fileMenu.size()), fileMenu);
        }
        QCOMPARE(t.Key2ID(QStringLiteral("mnuFileSaveAsTemplate")) != 0, author);
        // At most four recent files reach the table. They follow one separator in list order, so
        // recent[i] sits i + 1 ids after it. For example, recent[2] at id 40 means a separator at
        // id 37, with recent[0] and recent[1] at 38 and 39.
        for (int i = 0; i < std::min(recentFiles, 4); ++i) {
            const int id = t.Key2ID(QStringLiteral("mnuFileMRU|") + recent[i]);
            QVERIFY(id != 0);
            QCOMPARE(t.at(id).Parent, QStringLiteral("mnuFile"));
            QCOMPARE(t.ItemKey(id - i - 1), QString()); // the separator before them
            QCOMPARE(t.at(id - i - 1).Kind, int(SmartMenuXP::Separator));
        }
        // The window menu offers the template item only when the table has it.
        QCOMPARE(w->MenuItem(QStringLiteral("mnuFileSaveAsTemplate"))->isVisible(), author);
    }

    // Each command of the window menu is a command of the table, under the same key.
    void windowMenuCommandsAreTableCommands()
    {
        frmMain* w = NewWindow();
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        int commands = 0;
        // Submenus and separators are skipped. Recent-file slots named "mnuFileMRU(n)" are skipped
        // too, because their table keys have the form "mnuFileMRU|path".
        for (QAction* item : WindowMenuItems(*w->menuBar())) {
            const QString name = item->objectName();
            if (item->menu() || item->isSeparator() || name.startsWith(QLatin1String("mnuFileMRU(")))
                continue;
            ++commands;
            QVERIFY2(t.Key2ID(name) != 0, qPrintable(name));
            // A check item in the table must be checkable in the window menu, and a plain command
            // must not be.
            QCOMPARE(item->isCheckable(), t.at(t.Key2ID(name)).Kind == SmartMenuXP::Check);
        }
        // Exactly 46 plain commands. The second table, SMXP, holds 5 items: a popup root at id 1,
        // then mnuTemplateNodeOpen at id 2.
        QCOMPARE(commands, 46);
        QCOMPARE(w->SMXP.MenuItems.Count(), 5);
        QCOMPARE(w->SMXP.MenuItems.at(1).Kind, int(SmartMenuXP::PopupRoot));
        QCOMPARE(w->SMXP.MenuItems.ItemKey(2), QStringLiteral("mnuTemplateNodeOpen"));
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("item");
        QTest::newRow("copy") << "Ctrl+C" << "mnuEditCopy";
        QTest::newRow("cut") << "Ctrl+X" << "mnuEditCut";
        QTest::newRow("paste") << "Ctrl+V" << "mnuEditPaste";
        QTest::newRow("undo") << "Ctrl+Z" << "mnuEditUndo";
        QTest::newRow("select all") << "Ctrl+A" << "mnuEditSelectAll";
        QTest::newRow("new") << "Ctrl+N" << "mnuFileNew";
        QTest::newRow("open") << "Ctrl+O" << "mnuFileOpen";
        QTest::newRow("save") << "Ctrl+S" << "mnuFileSave";
        QTest::newRow("print") << "Ctrl+P" << "mnuFilePrint";
        QTest::newRow("help") << "F1" << "mnuHelpHelp";
    }

    void shortcuts()
    {
        QFETCH(QString, keys);
        QFETCH(QString, item);
        frmMain* w = NewWindow();
        QStringList owners;
        // Collects every action in the window menu bound to these keys. The result must be exactly
        // the one expected item, so a key bound twice, or bound to nothing, fails.
        for (QAction* a : WindowMenuItems(*w->menuBar()))
            if (a->shortcut() == QKeySequence(keys))
                owners << a->objectName();
        QCOMPARE(owners, QStringList{item});
    }

    void onlySelectAllRecordsItsShortcutInTheTable()
    {
        frmMain* w = NewWindow();
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        // Every id is visited. Only mnuEditSelectAll may hold the values 2 and 65; every other row
        // must hold zero in both fields.
        for (int id = 1; id <= t.Count(); ++id) {
            const bool selectAll = t.ItemKey(id) == QLatin1String("mnuEditSelectAll");
            QCOMPARE(t.at(id).ShortcutModifier, selectAll ? 2 : 0);
            QCOMPARE(t.at(id).ShortcutKey, selectAll ? 65 : 0);
        }
    }

    // Captions with the settings file's words in them, in both menus.
    void captions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("window");
        // The two menus may spell a caption differently: the template question reads "Show RHS
        // Prompt" in the table but "Show Template Prompt" in the window, and Save As keeps its "&"
        // only in the table.
        QTest::newRow("slice submenu") << "mnuEditSlices" << "Slice" << "Slice";
        QTest::newRow("default node") << "mnuViewDefaultNode" << "&Default Node..." << "&Default Node...";
        QTest::newRow("start-up offer") << "mnuViewStartup" << "Show Startup Map" << "Show Startup Map";
        QTest::newRow("template question") << "mnuViewRBPrompt" << "Show RHS Prompt" << "Show Template Prompt";
        QTest::newRow("save as") << "mnuFileSaveAs" << "&Save As..." << "Save As...";
        QTest::newRow("unselect all") << "mnuEditUnSelectAll" << "&UnSelect All" << "&Unselect All";
        QTest::newRow("hierarchical") << "mnuLayoutHExecute" << "Hierarchical" << "&Hierarchical";
    }

    void captions()
    {
        QFETCH(QString, key);
        QFETCH(QString, table);
        QFETCH(QString, window);
        frmMain* w = NewWindow();
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        QCOMPARE(t.at(t.Key2ID(key)).Caption, table);
        QCOMPARE(w->MenuItem(key)->text(), window);
    }

    // Check marks start from the settings they show and stay the same in both menus.
    void checkStates_data()
    {
        QTest::addColumn<QString>("dontStartup");
        QTest::addColumn<int>("rbBar"); // -2: no value
        QTest::addColumn<bool>("startupChecked");
        QTest::addColumn<bool>("promptChecked");
        // A null dontStartup means nothing is written, and rbBar -2 means the registry value is
        // not set; both checks then start on.
        QTest::newRow("nothing stored") << QString() << -2 << true << true;
        QTest::newRow("offer off, question answered") << "1" << 1 << false << false;
        QTest::newRow("offer on, ask again") << "0" << -1 << true << true;
    }

    void checkStates()
    {
        QFETCH(QString, dontStartup);
        QFETCH(int, rbBar);
        QFETCH(bool, startupChecked);
        QFETCH(bool, promptChecked);
        // Only a null string is skipped; an empty but non-null string would still be saved.
        if (!dontStartup.isNull())
            SaveSet(QStringLiteral("DontStartup"), dontStartup);
        if (rbBar != -2) {
            // Writes RB_Bar as a DWORD under the current user's key before the window is made, so
            // the window reads it at start.
            cRegistry reg;
            reg.ClassKey = HKEY_CURRENT_USER;
            reg.SectionKey = QStringLiteral("SOFTWARE\\Quillmere");
            reg.ValueKey = QStringLiteral("RB_Bar");
            reg.ValueType = REG_DWORD;
            reg.setValue(rbBar);
        }
        frmMain* w = NewWindow();
        const QList<std::pair<QString, bool>> expected = {
            {QStringLiteral("mnuViewStartup"), startupChecked}, {QStringLiteral("mnuViewRBPrompt"), promptChecked},
            {QStringLiteral("mnuViewGrid"), false}, {QStringLiteral("mnuViewSnapGrid"), false},
            {QStringLiteral("mnuViewTimeline"), false}};
        // Each key is checked in the table through MenuChecked and in the window through its
        // action. Grid, snap grid and timeline start unchecked in every row.
        for (const auto& [key, checked] : expected) {
            QCOMPARE(w->MenuChecked(key), checked);
            QCOMPARE(w->MenuItem(key)->isChecked(), checked);
        }
    }

    void checkMarksStayInStep()
    {
        frmMain* w = NewWindow();
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        // Setting the mark through the window writes 1 into the table's Value and also checks the
        // window action.
        w->setMenuChecked(QStringLiteral("mnuViewSnapGrid"), true);
        QCOMPARE(t.Value(t.Key2ID(QStringLiteral("mnuViewSnapGrid"))), 1);
        QVERIFY(w->MenuItem(QStringLiteral("mnuViewSnapGrid"))->isChecked());
        // A choice in the window menu flips the mark there, and the table follows.
        w->MenuItem(QStringLiteral("mnuViewGrid"))->trigger();
        QVERIFY(w->MenuItem(QStringLiteral("mnuViewGrid"))->isChecked());
        QCOMPARE(t.Value(t.Key2ID(QStringLiteral("mnuViewGrid"))), 1);
        // A second trigger flips the mark back, and the table returns to 0.
        w->MenuItem(QStringLiteral("mnuViewGrid"))->trigger();
        QCOMPARE(t.Value(t.Key2ID(QStringLiteral("mnuViewGrid"))), 0);
    }

    void printingNeedsAPrinter_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::newRow("no printer") << QStringList{};
        QTest::newRow("one printer") << QStringList{"Office"};
    }

    void printingNeedsAPrinter()
    {
        QFETCH(QStringList, printers);
        // Set before NewWindow so that the new window sees this list when it sets the enabled
        // state of its items.
        TestUi().printers = printers;
        frmMain* w = NewWindow();
        const bool enabled = !printers.isEmpty();
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        // The three print items must agree between the table and the window, and the toolbar's
        // PRINT button must match them.
        for (const char* key : {"mnuFilePageSetup", "mnuFilePrint", "mnuFilePrintPreview"}) {
            QCOMPARE(t.Enabled(t.Key2ID(QString::fromLatin1(key))), enabled);
            QCOMPARE(w->MenuItem(QString::fromLatin1(key))->isEnabled(), enabled);
        }
        QCOMPARE(w->ToolbarButton(w->tlbMain, QStringLiteral("PRINT"))->isEnabled(), enabled);
    }

    // Recent files: up to 25 characters shown whole, else "..." and the last 25; the item holds
    // the whole path, in its case, whatever the caption shows.
    void recentFileItems()
    {
        // The template fixes the directory's length: "/tmp/qm" is 7 characters plus 6 random ones,
        // giving 13, which the next line checks.
        QTemporaryDir dir(QStringLiteral("/tmp/qmXXXXXX"));
        QVERIFY(dir.path().size() == 13);
        const QString shortPath = dir.filePath(QStringLiteral("Exactly25.q")); // 13 + 1 + 11 = 25
        // Here 13 + 1 + 12 = 26 characters, one over the limit.
        const QString longPath = dir.filePath(QStringLiteral("Exactly26X.q"));
        QCOMPARE(shortPath.size(), 25);
        QCOMPARE(longPath.size(), 26);
        // longPath is added first and shortPath last, so shortPath becomes the most recent file
        // and lands in slot mnuFileMRU(0).
        for (const QString& path : {longPath, shortPath}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            clsMRU().AddFile(path);
        }
        frmMain* w = NewWindow();
        QAction* first = w->MenuItem(QStringLiteral("mnuFileMRU(0)"));
        QAction* second = w->MenuItem(QStringLiteral("mnuFileMRU(1)"));
        QCOMPARE(first->text(), shortPath);
        QCOMPARE(first->data().toString(), shortPath);
        // At 26 characters the path is over 25, so the caption becomes "..." plus its last 25
        // characters, dropping only the leading "/"; data() still holds the whole path.
        QCOMPARE(second->text(), QStringLiteral("...") + longPath.right(25));
        QCOMPARE(second->data().toString(), longPath);
        QVERIFY(first->isVisible() && second->isVisible());
        // With two files only slots 0 and 1 show, while the separator before them stays visible.
        QVERIFY(!w->MenuItem(QStringLiteral("mnuFileMRU(2)"))->isVisible());
        QVERIFY(w->MenuItem(QStringLiteral("mnuFileSepMRU"))->isVisible());
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        // The table entry is keyed by the whole path but carries the same shortened caption as the
        // window.
        QCOMPARE(t.at(t.Key2ID(QStringLiteral("mnuFileMRU|") + longPath)).Caption,
                 QStringLiteral("...") + longPath.right(25));
    }

    // A list edited by hand or left by another version: every window still loads whole, and
    // the menus offer each existing file once, in the list's order.
    void aDamagedRecentListStillLoadsTheWindow_data()
    {
        QTest::addColumn<QStringList>("entries"); // the slots "a", "b"...: a file's name, or "" for none
        QTest::addColumn<QString>("order");
        // The three damaged lists are one file stored in two slots, one slot named twice in the
        // order, and an empty slot. Every row must come out as One, then Two.
        QTest::newRow("one file in two slots") << QStringList{"One", "One", "Two"} << "abc";
        QTest::newRow("one slot twice in the order") << QStringList{"One", "Two"} << "aab";
        QTest::newRow("an empty slot") << QStringList{"One", "", "Two"} << "abc";
    }
    void aDamagedRecentListStillLoadsTheWindow()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, order);
        QTemporaryDir dir;
        const auto store = [](const QString& name, const QString& value) {
            cRegistry reg;
            reg.ClassKey = HKEY_CURRENT_USER;
            reg.SectionKey = QStringLiteral("SOFTWARE\\TOVA\\") + sTitle + QStringLiteral("\\MRU");
            reg.ValueKey = name;
            reg.ValueType = REG_SZ;
            reg.setValue(value);
        };
        for (int i = 0; i < entries.size(); ++i) {
            // An empty entry stores a null path and creates no file.
            const QString path = entries[i].isEmpty() ? QString() : dir.filePath(entries[i] + QStringLiteral(".qmap"));
            if (!path.isEmpty())
                WriteFile(path, {});
            // Slot names run 'a' + i: a, b, c.
            store(QString(QChar(u'a' + i)), path);
        }
        // Order names the slots by letter, one character each, in the order the list offers them.
        store(QStringLiteral("Order"), order);

        frmMain* w = NewWindow();
        // Loading the damaged list must raise no message box.
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);
        const QStringList files{dir.filePath(QStringLiteral("One.qmap")), dir.filePath(QStringLiteral("Two.qmap"))};
        // Of the four slots only the first two show, holding One and Two in that order; the others
        // are hidden.
        for (int i = 0; i < 4; ++i) {
            QAction* item = w->MenuItem(RecentFileItemName(i));
            QCOMPARE(item->isVisible(), i < files.size());
            if (i < files.size())
                QCOMPARE(item->data().toString(), files[i]);
        }
        const SmartMenuXP::ItemTable& t = w->SmartMenuXP1a.MenuItems;
        // The table must hold exactly two recent-file keys, in the same order, with no duplicate.
        QCOMPARE(Keys(t).filter(QStringLiteral("mnuFileMRU|")), (QStringList{"mnuFileMRU|" + files[0], "mnuFileMRU|" + files[1]}));
        // The steps after the menus ran too: captions, pictures, font lists.
        QCOMPARE(w->MenuItem(QStringLiteral("mnuViewDefaultNode"))->text(), QStringLiteral("&Default Node..."));
        QVERIFY(!w->ToolbarButton(w->tlbMain, QStringLiteral("OPEN"))->icon().isNull());
        QVERIFY(w->cboFont->count() > 1);
    }

    void noRecentFilesHidesTheirItems()
    {
        frmMain* w = NewWindow();
        // With an empty list, all four slots and the separator before them stay hidden.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!w->MenuItem(RecentFileItemName(i))->isVisible());
        QVERIFY(!w->MenuItem(QStringLiteral("mnuFileSepMRU"))->isVisible());
    }

    void toolbarsCarryTheirPicturesAndTooltips()
    {
        frmMain* w = NewWindow();
        // Every button on both bars except separators must have an icon; a failure names the
        // button.
        for (QToolBar* bar : {w->tlbMain, w->tlbFormat})
            for (QAction* button : bar->actions())
                if (!button->isSeparator())
                    QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        QCOMPARE(w->ToolbarButton(w->tlbMain, QStringLiteral("OPEN"))->toolTip(), QStringLiteral("Open Map"));
        QCOMPARE(w->ToolbarButton(w->tlbMain, QStringLiteral("SAVE"))->toolTip(), QStringLiteral("Save Map"));
        // The format bar's NEW button carries "NEWE" in its Tag property, and its drop-down menu
        // holds 44 actions.
        QCOMPARE(w->ToolbarButton(w->tlbFormat, QStringLiteral("NEW"))->property("Tag"), QVariant("NEWE"));
        QAction* display = w->ToolbarButton(w->tlbFormat, QStringLiteral("DISPLAY"));
        QVERIFY(display->isCheckable() && !display->isChecked());
        QCOMPARE(w->ToolbarButton(w->tlbFormat, QStringLiteral("NEW"))->menu()->actions().size(), 44);
    }
};

QM_TEST_MAIN(TestMenus)
#include "test_menus.moc"
