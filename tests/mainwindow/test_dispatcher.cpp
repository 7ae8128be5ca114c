/*
 * Drives the main window's command dispatcher by key strings and checks what each command does
 * first: its prompt, the window it opens, the file it writes or the service it reaches. Prompts go
 * through TestUi, whose queued answers (file names, filter indexes, message box replies, input
 * text) the commands take in turn, and whose recorded prompts the tests read back. Export, import
 * and printing go through the FileServices singleton, whose function members ServiceCalls swaps
 * for recorders. The real set is copied once in initTestCase and put back in init before every
 * test, so no recorder outlives the test that installed it.
 */
#include "CanvasModel.h"
#include "ExportMap.h"
#include "MainWindowTestKit.h"
#include "NodeCollection.h"
#include "clsMRU.h"
#include "fileservices.h"

#include <QTemporaryDir>
#include <QUndoStack>

namespace {
// A canvas file of that many nodes.
void MakeCanvasFile(const QString& path, int nodes)
{
    // Nodes are 80 by 40 and placed 100 apart along y 0; two nodes land at x 0 and x 100.
    CanvasModel canvas;
    for (int i = 0; i < nodes; ++i)
        canvas.Nodes().Add(100 * i, 0, 80, 40);
    canvas.SaveFile(path);
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// What the doubles of the export, import and printing services were given.
struct ServiceCalls {
    // One entry per call, in the order the calls arrive.
    QStringList calls; // "<entry> <path>" or "<entry>"
    // Each lambda captures this, so the ServiceCalls object must outlive any command that can
    // reach a service. The import double adds one node so that the import changes the canvas. The
    // print doubles note it when they are given a canvas other than the window's current one.
    void install()
    {
        FileServices& s = FileServices::get();
        s.DoImportMap = [this](frmMain&, const QString& p) { calls << QStringLiteral("DoImportMap ") + p; };
        s.ImportMap = [this](CanvasModel& c, const QString& p, bool replace) {
            c.Nodes().Add(0, 0, 10, 10);
            calls << QStringLiteral("ImportMap ") + p + (replace ? QString() : QStringLiteral(" adding"));
        };
        s.ExportMap = [this](CanvasModel&, const QString& p) { calls << QStringLiteral("ExportMap ") + p; };
        s.ExportDocument = [this](CanvasModel&, const QString& p) { calls << QStringLiteral("ExportDocument ") + p; };
        s.ExportPresentation = [this](frmMain&, const QString& p) { calls << QStringLiteral("ExportPresentation ") + p; };
        s.Print = [this](frmMain& w, CanvasModel& c) {
            calls << QStringLiteral("Print") + (&c == w.CurrentCanvas() ? QString() : QStringLiteral(" wrong canvas"));
        };
        s.PrintPreview = [this](frmMain& w, CanvasModel& c) {
            calls << QStringLiteral("PrintPreview")
                    + (&c == w.CurrentCanvas() ? QString() : QStringLiteral(" wrong canvas"));
        };
        s.PageSetup = [this](frmMain&) { calls << QStringLiteral("PageSetup"); };
    }
};
}

class TestDispatcher : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;
    // The real service functions, copied once so that init can restore them before each test.
    FileServices original;

    // Runs the command of the key, adding it to the window's table when no item carries it.
    static void Run(frmMain& w, const QString& key) { RunCommand(w, key); }

private slots:
    void initTestCase()
    {
        MainWindowTest::initTestCase();
        // Taken after the base setup, before any test installs recorders.
        original = FileServices::get();
    }
    void init()
    {
        MainWindowTest::init();
        // Restored after the base init, so a test starts with the real services even if the last
        // one swapped them.
        FileServices::get() = original;
    }

    // Every key reaches its work: the first thing the user meets is that command's.
    void keyTable_data()
    {
        QTest::addColumn<QString>("key");
        // The kind of the first prompt the command raises; later prompts are not checked.
        QTest::addColumn<QString>("kind");  // the first prompt
        // Matched as a substring of the prompt's text, title and extra joined together, so an
        // empty value always matches.
        QTest::addColumn<QString>("shows"); // part of its text, filter or title
        QTest::newRow("open asks for a map") << "mnuFileOpen" << "Open" << "*.";
        QTest::newRow("save of an untitled map asks for a file") << "mnuFileSave" << "Save" << "*.";
        QTest::newRow("save as asks for a file") << "mnuFileSaveAs" << "Save" << "*.";
        QTest::newRow("import offers three kinds") << "mnuFileImport" << "Open" << "|Text File (CSV)|*.csv";
        QTest::newRow("export offers five kinds") << "mnuFileExport" << "Save"
                                                  << "|Microsoft PowerPoint Presentation|*.pptx";
        QTest::newRow("picture export") << "mnuFileExportPicture" << "Save" << "*.svg";
        QTest::newRow("background colour asks for a colour") << "mnuViewBackgroundColor" << "Color" << "";
        QTest::newRow("background picture asks for a picture") << "mnuViewBackgroundPicture" << "Open"
                                                               << "All Picture Files|*.jpg;*.jpeg;*.bmp";
        QTest::newRow("help opens the help file") << "mnuHelpHelp" << "OpenFile" << "/help.pdf";
        QTest::newRow("unknown key") << "mnuNothing" << "MsgBox" << "Unknown Key mnuNothing";
        // Keys are matched with their case, so a lower-case key is unknown.
        QTest::newRow("keys keep their case") << "mnufileopen" << "MsgBox" << "Unknown Key mnufileopen";
        QTest::newRow("recent prefix without its bar") << "mnuFileMRU" << "MsgBox" << "Unknown Key mnuFileMRU";
        // A recent-file key is the prefix, a bar and the path; a path that does not exist ends in
        // a message naming it.
        QTest::newRow("recent file that is gone") << "mnuFileMRU|/no/such/Plan.qmap" << "MsgBox"
                                                  << "/no/such/Plan.qmap";
    }

    void keyTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(QString, shows);
        frmMain* w = NewWindow();
        Run(*w, key);
        // Only the first prompt is checked, but the command must also have cleared any wait
        // cursor, even when it ends in a prompt.
        QVERIFY(!TestUi().prompts.isEmpty());
        const FakeUi::Prompt& p = TestUi().prompts.first();
        QCOMPARE(p.kind, kind);
        QVERIFY2((p.text + p.title + p.extra).contains(shows), qPrintable(p.text + " | " + p.title + " | " + p.extra));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void errorBoxNamesTheDispatcher()
    {
        frmMain* w = NewWindow();
        // A recent file that is gone raises exactly one error box, titled after the dispatcher.
        Run(*w, QStringLiteral("mnuFileMRU|") + dir.filePath(QStringLiteral("gone.qmap")));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
        QCOMPARE(TestUi().prompts.first().title, QStringLiteral("Error in frmMain: Sub SmartMenuXP1_Click"));
    }

    void newAndOpenRespectTheResourceProbe_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("load");
        QTest::addColumn<bool>("runs");
        // 80 is the highest load at which New and Open still run; at 81 they are refused.
        QTest::newRow("new at 80") << "mnuFileNew" << 80 << true;
        QTest::newRow("new at 81") << "mnuFileNew" << 81 << false;
        QTest::newRow("open at 80") << "mnuFileOpen" << 80 << true;
        QTest::newRow("open at 81") << "mnuFileOpen" << 81 << false;
    }

    void newAndOpenRespectTheResourceProbe()
    {
        QFETCH(QString, key);
        QFETCH(int, load);
        QFETCH(bool, runs);
        frmMain* w = NewWindow();
        TestUi().memoryLoad = load;
        Run(*w, key);
        const int windows = int(frmMain::Windows().size());
        if (runs) {
            QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
            // New shows up as a second window, while Open shows up as its file prompt instead.
            QVERIFY(windows == 2 || !TestUi().promptsOf(QStringLiteral("Open")).isEmpty());
        } else {
            QCOMPARE(windows, 1);
            // A refused command raises only the memory message and opens no window.
            QCOMPARE(TestUi().prompts.size(), 1);
            QCOMPARE(TestUi().prompts.first().text, sMemoryText);
        }
    }

    // The recent files make no check of their own: the opening refuses.
    void recentFileAtHighLoadIsRefusedByTheOpening()
    {
        const QString map = dir.filePath(QStringLiteral("Busy day.qmap"));
        MakeMap(map);
        frmMain* w = NewWindow();
        TestUi().memoryLoad = 81;
        Run(*w, QStringLiteral("mnuFileMRU|") + map);
        QCOMPARE(TestUi().prompts.size(), 1);
        QCOMPARE(TestUi().prompts.first().text, sMemoryText);
        // An empty database path shows that no map was opened into the window.
        QCOMPARE(w->clsSettings().Database(), QString());
    }

    // A clean window with its three hidden default nodes takes the map; more, or changes, open
    // a new window.
    void openChoosesTheWindow_data()
    {
        QTest::addColumn<int>("extraNodes");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("newWindow");
        QTest::newRow("three nodes, clean") << 0 << false << false;
        QTest::newRow("four nodes") << 1 << false << true;
        QTest::newRow("changed") << 0 << true << true;
    }

    void openChoosesTheWindow()
    {
        QFETCH(int, extraNodes);
        QFETCH(bool, dirty);
        QFETCH(bool, newWindow);
        const QString map = dir.filePath(QStringLiteral("Choice.qmap"));
        MakeMap(map);
        frmMain* w = NewWindow();
        // Adds nodes until the count reaches three plus extraNodes. A fresh window already has its
        // three default nodes, so for extraNodes 1 one node is added, making four.
        while (w->AddFlow1(0)->Nodes().Count() < 3 + extraNodes)
            w->AddFlow1(0)->Nodes().Add(10, 10, 50, 30);
        w->clsSettings().Dirty = dirty;
        Run(*w, QStringLiteral("mnuFileMRU|") + map);
        QCOMPARE(frmMain::Windows().size(), newWindow ? 2 : 1);
        // Whichever window takes the map, the newest window ends up holding it.
        QCOMPARE(frmMain::Windows().last()->clsSettings().Database(), map);
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    void saveAsCancelledKeepsThePath_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::newRow("titled") << true;
        QTest::newRow("untitled") << false;
    }

    void saveAsCancelledKeepsThePath()
    {
        QFETCH(bool, titled);
        const QString map = dir.filePath(QStringLiteral("Kept.qmap"));
        frmMain* w = NewWindow();
        if (titled) {
            // The titled case saves once, so the window has a path before Save As. The untitled
            // case keeps its empty path.
            w->clsSettings().setDatabase(map);
            DoSave(*w);
        }
        const QString before = w->clsSettings().Database();
        // An empty file answer stands for cancelling the save dialog.
        TestUi().fileAnswers.enqueue(QString());
        Run(*w, QStringLiteral("mnuFileSaveAs"));
        QCOMPARE(w->clsSettings().Database(), before);
        // Save As asks exactly once, even for a window that already has a title.
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Save")).size(), 1);
    }

    void saveAsWritesTheNewFile()
    {
        const QString first = dir.filePath(QStringLiteral("First.qmap"));
        const QString second = dir.filePath(QStringLiteral("Second copy.qmap"));
        frmMain* w = NewWindow();
        w->clsSettings().setDatabase(first);
        DoSave(*w);
        // Marked changed, so the check below shows that the save under the new name clears the
        // flag.
        w->clsSettings().Dirty = true;
        TestUi().fileAnswers.enqueue(second);
        Run(*w, QStringLiteral("mnuFileSaveAs"));
        QCOMPARE(w->clsSettings().Database(), second);
        QVERIFY(QFile::exists(second));
        QVERIFY(!w->clsSettings().Dirty);
    }

    // Replacing with a canvas file: the slice holds the file's nodes, the map is changed and the
    // chosen file is untouched.
    void importCanvasFileReplacesTheSlice()
    {
        const QString file = dir.filePath(QStringLiteral("two.qfl"));
        MakeCanvasFile(file, 2);
        const QByteArray before = Bytes(file);
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(500, 500, 40, 40);
        TestUi().fileAnswers.enqueue(file);
        // Filter 2 picks the canvas file kind, and Yes answers the question by replacing the
        // current slice.
        TestUi().filterIndexAnswers.enqueue(2);
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        Run(*w, QStringLiteral("mnuFileImport"));
        // The node added above is gone; the slice holds just the file's two nodes.
        QCOMPARE(w->CurrentCanvas()->Nodes().Count(), 2);
        QVERIFY(w->clsSettings().Dirty);
        QCOMPARE(Bytes(file), before);
        const FakeUi::Prompt question = TestUi().promptsOf(QStringLiteral("MsgBox")).first();
        QCOMPARE(question.title, QStringLiteral("Import ") + sMapWord);
        // The question is titled with the map word, and its text names a NEW map twice.
        QCOMPARE(question.text.count(QStringLiteral("NEW ") + sMapWord), 2);
    }

    // A file that cannot be read as the kind chosen (the box names it), or whose nodes cannot be
    // made, is reported, and the command takes back all it changed: nothing cleared, no undo step,
    // the map unchanged, and a new slice made to import into goes again, the tab before it current.
    void failedImportLeavesTheSlice_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: a comma-separated file whose second node cannot be placed
        QTest::addColumn<int>("answer");       // to the question: replace (Yes) or a new slice (No)
        // Each kind of broken file is tried both into the current slice and into a new one.
        for (const int answer : {int(MsgBoxResult::Yes), int(MsgBoxResult::No)}) {
            const char* into = answer == MsgBoxResult::Yes ? ", current slice" : ", new slice";
            QTest::addRow("canvas file%s", into) << 2 << "broken.qfl" << QByteArray("not a canvas file") << answer;
            QTest::addRow("comma-separated file%s", into)
                << 3 << "broken.csv" << QByteArray("Type,Nothing\r\nNode,1\r\n") << answer;
            QTest::addRow("node out of reach%s", into) << 3 << "far.csv" << QByteArray() << answer;
        }
    }

    void failedImportLeavesTheSlice()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, answer);
        const QString file = dir.filePath(name);
        const bool unreadable = !bytes.isEmpty();
        if (!unreadable) {
            // A slice exported as it is, with the second node's place made one no canvas takes.
            frmMain* source = NewWindow();
            source->CurrentCanvas()->Nodes().Add(600, 300, 1200, 500);
            source->CurrentCanvas()->Nodes().Add(12345, 300, 1200, 500);
            source->clsSettings().setDatabase(dir.filePath(QStringLiteral("far.qmap")));
            QVERIFY(DoSave(*source));
            ::ExportMap(*source->CurrentCanvas(), file);
            delete source;
            bytes = Bytes(file);
            // The coordinate must occur exactly once in the file, so the replacement moves only
            // the second node.
            QCOMPARE(bytes.count("12345"), 1);
            bytes.replace("12345", "1e12");
        }
        WriteFile(file, bytes);
        frmMain* w = NewWindow();
        // Inserting a slice asks for its name, answered here. The first tab is then made current,
        // so the window holds two slices before the import.
        TestUi().inputAnswers.enqueue(QStringLiteral("Second"));
        w->DoInsertSlice();
        w->SSTab().setTheTab(0);
        // Cleared after setup, so a changed flag at the end could only come from the import.
        w->clsSettings().Dirty = false;
        CanvasModel& canvas = *w->CurrentCanvas();
        canvas.Nodes().Add(500, 500, 40, 40);
        const int drawn = canvas.Nodes().Count();
        const int steps = canvas.undoStack()->count();
        // The node count, undo depth and slice list are taken after setup, so the checks below
        // compare against them.
        const QList<cSlice> slices = w->SliceList();
        // Clears what setup recorded, so the last prompt read below is the import's.
        TestUi().clear();
        TestUi().fileAnswers.enqueue(file);
        TestUi().filterIndexAnswers.enqueue(filter);
        TestUi().msgBoxAnswers.enqueue(answer);
        // Names the new slice when the answer is No; it is left unused when the answer is Yes.
        TestUi().inputAnswers.enqueue(QStringLiteral("Imported"));
        Run(*w, QStringLiteral("mnuFileImport"));
        // Still two tabs and two canvases: a slice made for the import has been removed again.
        QCOMPARE(w->SSTab().TabCount(), 2);
        QCOMPARE(w->CanvasCount(), 2);
        const QList<cSlice> after = w->SliceList();
        // Only the slices that existed before are compared, by key and by name.
        for (int i = 0; i < slices.size(); ++i) {
            QCOMPARE(after[i].Key, slices[i].Key);
            QCOMPARE(after[i].SliceName, slices[i].SliceName);
        }
        QCOMPARE(w->SSTab().TheTab(), 0);
        QCOMPARE(w->CurrentCanvas(), &canvas);
        QCOMPARE(canvas.Nodes().Count(), drawn);
        QCOMPARE(canvas.undoStack()->count(), steps);
        QVERIFY(!w->clsSettings().Dirty);
        const FakeUi::Prompt error = TestUi().prompts.last();
        QCOMPARE(error.title, QStringLiteral("Error in frmMain: Sub SmartMenuXP1_Click"));
        // Only an unreadable file is named in the box; the out-of-reach node case is checked just
        // by its title.
        if (unreadable)
            QVERIFY2(error.text.contains(name), qPrintable(error.text));
    }

    void importCancelledImportsNothing()
    {
        const QString file = dir.filePath(QStringLiteral("one.qfl"));
        MakeCanvasFile(file, 1);
        frmMain* w = NewWindow();
        const int before = w->CurrentCanvas()->Nodes().Count();
        TestUi().fileAnswers.enqueue(file);
        TestUi().filterIndexAnswers.enqueue(2);
        // Cancel answers the replace-or-new-slice question, so nothing is imported and the map
        // stays unchanged.
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Cancel);
        Run(*w, QStringLiteral("mnuFileImport"));
        QCOMPARE(w->CurrentCanvas()->Nodes().Count(), before);
        QVERIFY(!w->clsSettings().Dirty);
    }

    void exportCanvasFileWritesTheSlice()
    {
        const QString file = dir.filePath(QStringLiteral("out.qfl"));
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(10, 10, 40, 40);
        TestUi().fileAnswers.enqueue(file);
        // Filter 1 picks the canvas file kind for export.
        TestUi().filterIndexAnswers.enqueue(1);
        Run(*w, QStringLiteral("mnuFileExport"));
        CanvasModel back;
        // Reading the file back into a fresh canvas shows that all of the slice's nodes were
        // written.
        back.LoadFile(file);
        QCOMPARE(back.Nodes().Count(), w->CurrentCanvas()->Nodes().Count());
        QVERIFY(!w->clsSettings().Dirty);
        // Also checks the style number passed to the save prompt.
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Save")).first().style, 2050);
    }

    // The commands whose work lies in export, import and printing reach it, given the path chosen
    // and the current slice.
    void servicesAreReached_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("filter");  // chosen in the file dialog; 0: no dialog
        QTest::addColumn<int>("answer");  // to the import question; 0: none
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("map import") << "mnuFileImport" << 1 << 0 << "DoImportMap" << true;
        QTest::newRow("csv import, replace") << "mnuFileImport" << 3 << int(MsgBoxResult::Yes) << "ImportMap" << true;
        QTest::newRow("csv export") << "mnuFileExport" << 2 << 0 << "ExportMap" << false;
        QTest::newRow("rtf export") << "mnuFileExport" << 3 << 0 << "ExportDocument" << false;
        QTest::newRow("html export") << "mnuFileExport" << 4 << 0 << "ExportDocument" << false;
        QTest::newRow("presentation export") << "mnuFileExport" << 5 << 0 << "ExportPresentation" << false;
        QTest::newRow("print") << "mnuFilePrint" << 0 << 0 << "Print" << false;
        QTest::newRow("print preview") << "mnuFilePrintPreview" << 0 << 0 << "PrintPreview" << false;
        QTest::newRow("page setup") << "mnuFilePageSetup" << 0 << 0 << "PageSetup" << false;
    }

    void servicesAreReached()
    {
        QFETCH(QString, key);
        QFETCH(int, filter);
        QFETCH(int, answer);
        QFETCH(QString, call);
        QFETCH(bool, dirty);
        ServiceCalls doubles;
        doubles.install();
        const QString path = dir.filePath(QStringLiteral("chosen file"));
        // With filter 0 no file dialog is expected, and the recorded call carries no path.
        if (filter) {
            TestUi().fileAnswers.enqueue(path);
            TestUi().filterIndexAnswers.enqueue(filter);
        }
        if (answer)
            TestUi().msgBoxAnswers.enqueue(answer);
        frmMain* w = NewWindow();
        Run(*w, key);
        // Exactly one service call, and it must carry the chosen path whenever a file was chosen.
        QCOMPARE(doubles.calls, QStringList{filter ? call + QLatin1Char(' ') + path : call});
        // Imports mark the map changed; exports, printing and page setup do not.
        QCOMPARE(w->clsSettings().Dirty, dirty);
    }

    // The presentation written is the file the user is asked about: the save dialog asks about
    // the name chosen, the command about a ".pptx" that the name becomes.
    void presentationAsksBeforeReplacingTheFileWritten_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("answer"); // 0: no question
        QTest::addColumn<bool>("exported");
        // A chosen "talk.ppt" is written as "talk.pptx", so a question comes only when that .pptx
        // already exists. Rows whose chosen name is already .pptx leave the question to the save
        // dialog, and the command asks nothing.
        QTest::newRow("over a .pptx, yes") << "talk.ppt" << "talk.pptx" << int(MsgBoxResult::Yes) << true;
        QTest::newRow("over a .pptx, no") << "talk.ppt" << "talk.pptx" << int(MsgBoxResult::No) << false;
        QTest::newRow("no file of that name") << "talk.ppt" << "talk.ppt" << 0 << true;
        QTest::newRow("the dialog asked") << "talk.pptx" << "talk.pptx" << 0 << true;
    }

    void presentationAsksBeforeReplacingTheFileWritten()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(bool, exported);
        // A fresh folder per row, so the file written by one row cannot affect the next.
        QTemporaryDir folder;
        WriteFile(folder.filePath(existing), "kept");
        ServiceCalls doubles;
        doubles.install();
        TestUi().fileAnswers.enqueue(folder.filePath(chosen));
        TestUi().filterIndexAnswers.enqueue(5);
        if (answer)
            TestUi().msgBoxAnswers.enqueue(answer);
        frmMain* w = NewWindow();
        Run(*w, QStringLiteral("mnuFileExport"));
        const QList<FakeUi::Prompt> asked = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(asked.size(), answer ? 1 : 0);
        if (answer)
            QCOMPARE(asked.first().text, QStringLiteral("The file '%1' already exists.\r\nDo you want to replace it?")
                                             .arg(folder.filePath(QStringLiteral("talk.pptx"))));
        // Answering No must stop the export before the service is called.
        QCOMPARE(doubles.calls.size(), exported ? 1 : 0);
    }

    // While a map is read or written no command starts.
    void busyWindowRunsNoCommand()
    {
        frmMain* w = NewWindow();
        // While busy, both Save and New are ignored: no prompt appears and no window opens.
        w->setBusy(true);
        Run(*w, QStringLiteral("mnuFileSave"));
        Run(*w, QStringLiteral("mnuFileNew"));
        w->setBusy(false);
        QVERIFY(TestUi().prompts.isEmpty());
        QCOMPARE(frmMain::Windows().size(), 1);
    }

    void exitClosesOnlyThisWindow()
    {
        QPointer<frmMain> a = NewWindow();
        QPointer<frmMain> b = NewWindow();
        Run(*a, QStringLiteral("mnuFileExit"));
        // The closed window deletes itself later, so pending deletions are flushed before the
        // guarded pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a.isNull());
        QVERIFY(!b.isNull());
    }
};

QM_TEST_MAIN(TestDispatcher)
#include "test_dispatcher.moc"
