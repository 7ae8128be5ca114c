/*
 * Tests the dialog layer in three ways. It checks how pipe-separated filter strings become Qt name
 * filters. It drives the real Qt file, colour and printer dialogs through a ModalDriver callback
 * that acts on the modal window once it shows. It checks the free procedures, which forward to a
 * recording test UI. That UI hands back answers queued in fileAnswers, filterIndexAnswers,
 * colorAnswers and printerAnswers, in order, and logs each call in prompts. init clears it before
 * every test, so answers or prompts from one test never reach the next. Further tests cover copied
 * printer settings, the starting application printer, and the override cursors lifted while any
 * modal window is up.
 */
#include "ModalDriver.h"
#include "QtUi.h"
#include "TestMain.h"
#include "commondialogs.h"
#include "printer.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {
// Files of every kind the filters tell apart, one without a dot.
const QStringList FolderFiles = {QStringLiteral("readme"), QStringLiteral("notes.txt"), QStringLiteral("ICON.ICO"),
                                 QStringLiteral("pic.bmp")};

// Creates each name of FolderFiles as an empty file. A QVERIFY failure here returns only from this
// helper; it is recorded, but the calling test goes on.
void MakeFiles(const QTemporaryDir& dir)
{
    for (const QString& name : FolderFiles) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// Takes the list by value, so sorting leaves the caller's list as it was; compared against
// ListedFiles, which sorts too.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

// The names the file dialog's list shows, sorted. (Asking its model for a path would list
// that path whatever the filter.)
QStringList ListedFiles(QFileDialog* dlg)
{
    // Relies on the widget-based dialog having a list view named "listView". The rows under its
    // root index are the entries of the folder now shown, after the model's name filter.
    auto* view = dlg->findChild<QListView*>(QStringLiteral("listView"));
    const QModelIndex root = view->rootIndex();
    QStringList listed;
    for (int r = 0; r < view->model()->rowCount(root); ++r)
        listed << view->model()->index(r, 0, root).data().toString();
    listed.sort();
    return listed;
}
}

class TestCommonDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    void filtersBecomeQtNameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        // The string alternates label and pattern. "*.*" becomes "*", and ";" between patterns
        // becomes a space. A trailing label with no pattern is dropped, and an empty string gives
        // no filters.
        QTest::newRow("one pair") << "Icon Files|*.ico" << QStringList{"Icon Files (*.ico)"};
        QTest::newRow("every file") << "All Files|*.*" << QStringList{"All Files (*)"};
        QTest::newRow("several patterns")
            << "All Picture Files|*.jpg;*.jpeg;*.bmp" << QStringList{"All Picture Files (*.jpg *.jpeg *.bmp)"};
        QTest::newRow("two pairs") << "Bitmaps|*.bmp|All Files|*.*"
                                   << QStringList{"Bitmaps (*.bmp)", "All Files (*)"};
        QTest::newRow("label without pattern") << "Text|*.txt|Other" << QStringList{"Text (*.txt)"};
        QTest::newRow("none") << "" << QStringList{};
    }

    void filtersBecomeQtNameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(QtUi::QtNameFilters(filter), qt);
    }

    void openDialogListsTheFilesOfItsFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("listed");
        // The index is one-based, and 0 also picks the first filter. Patterns ignore case, so
        // "*.ico" lists "ICON.ICO", and "*.*" also lists "readme", which has no dot.
        QTest::newRow("*.* takes a name without a dot") << "All Files|*.*" << 1 << FolderFiles;
        QTest::newRow("pattern ignores case") << "Icon Files|*.ico" << 1 << QStringList{"ICON.ICO"};
        QTest::newRow("second filter") << "Text|*.txt|All Files|*.*" << 2 << FolderFiles;
        QTest::newRow("first filter") << "Text|*.txt|All Files|*.*" << 1 << QStringList{"notes.txt"};
        QTest::newRow("index 0 is the first") << "Text|*.txt|All Files|*.*" << 0 << QStringList{"notes.txt"};
        QTest::newRow("two patterns") << "Pictures|*.bmp;*.ico" << 1 << QStringList{"ICON.ICO", "pic.bmp"};
    }

    void openDialogListsTheFilesOfItsFilter()
    {
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(QStringList, listed);
        // Sorted because ListedFiles answers sorted names.
        listed.sort();
        QTemporaryDir dir;
        MakeFiles(dir);
        QtUi ui;
        QStringList seen;
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            QVERIFY(dlg);
            // The list fills from another thread. With the names the filter hides shown as well,
            // it shows every file of the folder once the folder is read whole; then the filter
            // alone decides what is listed.
            auto* files = qobject_cast<QFileSystemModel*>(dlg->findChild<QListView*>(QStringLiteral("listView"))->model());
            QVERIFY(files);
            // The setting is put back before the second wait, so that wait sees the list as the
            // dialog itself would show it.
            const bool disables = files->nameFilterDisables();
            files->setNameFilterDisables(true);
            QTRY_COMPARE_WITH_TIMEOUT(ListedFiles(dlg), Sorted(FolderFiles), PatienceMs);
            files->setNameFilterDisables(disables);
            QTRY_COMPARE_WITH_TIMEOUT(ListedFiles(dlg), listed, PatienceMs);
            // Captured inside the callback while the dialog exists. A failed QTRY inside the
            // lambda returns only from the lambda, leaving seen empty, so the outer QCOMPARE
            // catches it.
            seen = ListedFiles(dlg);
            dlg->reject();
        }, 2 * PatienceMs); // room for both waits
        int inOut = index;
        // A rejected open dialog answers an empty path and leaves inOut at the index it was given,
        // including 0.
        QCOMPARE(ui.ShowOpenFileDialog(filter, {}, dir.path(), 0, nullptr, inOut), QString());
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(inOut, index);
        QCOMPARE(seen, listed);
    }

    void fileDialogsAnswer_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("chooseFilter"); // 0: leave the filter as it opened
        QTest::addColumn<QString>("typed");    // "": cancel
        QTest::addColumn<long>("flags");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("index");
        // startIndex and chooseFilter are one-based into Maps, Text, All Files. For "save, type
        // chosen", the dialog opens on Maps, switches to Text, and "plan" becomes "plan.txt" with
        // index 2. "All Files" has no extension of its own, so the default "qm" is added. A cancel
        // leaves the start index even after another type was picked, as in "open cancelled": 2
        // stays 2.
        QTest::newRow("open, second filter") << false << 1 << 2 << "readme" << 0L << "readme" << 2;
        QTest::newRow("open, filter kept") << false << 2 << 0 << "notes.txt" << 0L << "notes.txt" << 2;
        QTest::newRow("open cancelled") << false << 2 << 1 << "" << 0L << "" << 2;
        QTest::newRow("save adds the extension") << true << 1 << 0 << "plan" << 0L << "plan.qm" << 1;
        QTest::newRow("save keeps a typed extension") << true << 1 << 0 << "plan.txt" << 0L << "plan.txt" << 1;
        // The extension follows the file type, as it is shown first or as it is chosen.
        QTest::newRow("save, type shown first") << true << 2 << 0 << "plan" << 0L << "plan.txt" << 2;
        QTest::newRow("save, type chosen") << true << 1 << 2 << "plan" << 0L << "plan.txt" << 2;
        QTest::newRow("save, all files: the default") << true << 2 << 3 << "plan" << 0L << "plan.qm" << 3;
        QTest::newRow("save over a file without asking")
            << true << 1 << 0 << "notes.txt" << long(FileDialogFlags::HideReadOnly) << "notes.txt" << 1;
        QTest::newRow("save cancelled") << true << 3 << 1 << "" << 0L << "" << 3;
    }

    void fileDialogsAnswer()
    {
        QFETCH(bool, save);
        QFETCH(int, startIndex);
        QFETCH(int, chooseFilter);
        QFETCH(QString, typed);
        QFETCH(long, flags);
        QFETCH(QString, answer);
        QFETCH(int, index);
        QTemporaryDir dir;
        MakeFiles(dir);
        const QString filter = QStringLiteral("Maps|*.qm|Text|*.txt|All Files|*.*");
        QtUi ui;
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            QVERIFY(dlg);
            if (chooseFilter > 0) {
                // As the user chooses it: the type list's own signal.
                auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(types);
                // The combo is zero-based, hence the minus one. QComboBox emits textActivated only
                // on user interaction, so the signal is emitted by hand after the programmatic
                // setCurrentIndex.
                types->setCurrentIndex(chooseFilter - 1);
                emit types->textActivated(types->currentText());
            }
            if (typed.isEmpty()) {
                dlg->reject();
                return;
            }
            dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            static_cast<QDialog*>(dlg)->accept(); // QFileDialog's own accept checks the name

        });
        int inOut = startIndex;
        QString path = save ? ui.ShowSaveFileDialog(filter, QStringLiteral("qm"), dir.path(), flags, nullptr, inOut)
                            : ui.ShowOpenFileDialog(filter, {}, dir.path(), flags, nullptr, inOut);
        QVERIFY(driver.ran());
        QVERIFY(!driver.timedOut());
        // A typed name answers as a full path inside the temporary folder; a cancel answers an
        // empty string.
        QCOMPARE(path, answer.isEmpty() ? QString() : dir.filePath(answer));
        QCOMPARE(inOut, index);
    }

    // A save dialog shows the title it is given, in place of Qt's own.
    void saveDialogShowsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // An empty title leaves Qt's own "Save As".
        QTest::newRow("given") << "Keep the Attachment's File As" << "Keep the Attachment's File As";
        QTest::newRow("none") << "" << "Save As";
    }
    void saveDialogShowsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QtUi ui;
        QString seen;
        ModalDriver driver([&](QWidget* w) {
            // Closing the window counts as a cancel, so the call answers an empty path.
            seen = w->windowTitle();
            w->close();
        });
        int index = 1;
        QCOMPARE(ui.ShowSaveFileDialog(QStringLiteral("All Files|*.*"), {}, dir.path(), 0, nullptr, index, title),
                 QString());
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(seen, shown);
    }

    void fileProceduresAskTheUi()
    {
        // The open dialog always has the explorer look; the save dialog takes the flags as given.
        TestUi().fileAnswers << QStringLiteral("/maps/a.qm") << QString() << QStringLiteral("/maps/b.qm");
        TestUi().filterIndexAnswers << 2 << 3;
        int index = 1;
        QCOMPARE(ShowOpenFileDialog("Maps|*.qm", "qm", "/maps", 0x1004, nullptr, index), QStringLiteral("/maps/a.qm"));
        QCOMPARE(index, 2);
        QCOMPARE(ShowOpenFileDialog("Maps|*.qm", "qm", "/maps", 0x1004, nullptr, index), QString());
        QCOMPARE(index, 2);
        QCOMPARE(ShowSaveFileDialog("Maps|*.qm", "qm", "/maps", 0x806, nullptr, index), QStringLiteral("/maps/b.qm"));
        QCOMPARE(index, 3);
        const auto asked = TestUi().prompts;
        QCOMPARE(asked.size(), 3);
        // The open call's 0x1004 arrives as 0x81004, which is 0x1004 with 0x80000 added; the save
        // call's 0x806 arrives unchanged.
        QCOMPARE(asked[0].style, 0x81004);
        QCOMPARE(asked[2].kind, QStringLiteral("Save"));
        QCOMPARE(asked[2].style, 0x806);
        QCOMPARE(asked[2].extra, QStringLiteral("Maps|*.qm"));
        QCOMPARE(asked[2].dialogTitle, QString());
        // A given title passes through to the prompt; with the file queue used up, the call
        // answers an empty path.
        QCOMPARE(ShowSaveFileDialog("Maps|*.qm", "qm", "/maps", 0x806, nullptr, index, "Keep It As"), QString());
        QCOMPARE(TestUi().prompts.last().dialogTitle, QStringLiteral("Keep It As"));
    }

    void colorProcedureStartsOnThePlainColour_data()
    {
        QTest::addColumn<long>("initial");
        QTest::addColumn<long>("shown");
        // The expected value for the window-background row follows the running palette's Base
        // colour, converted by FromQColor.
        OleColor window = FromQColor(QGuiApplication::palette().color(QPalette::Base));
        QTest::newRow("plain") << long(0x3366CC) << long(0x3366CC);
        QTest::newRow("black stays black") << 0L << 0L;
        QTest::newRow("window background") << long(0x80000005) << long(window);
        // A system-colour value the code does not know opens the dialog on -1.
        QTest::newRow("unknown system colour") << long(0x800000FF) << -1L;
    }

    void colorProcedureStartsOnThePlainColour()
    {
        QFETCH(long, initial);
        QFETCH(long, shown);
        TestUi().colorAnswers << 0x00FF00;
        QCOMPARE(ShowColorDialog(nullptr, true, initial), 0x00FF00L);
        // The prompt's text records, as a decimal number, the colour the dialog starts on.
        QCOMPARE(TestUi().prompts.constLast().text, QString::number(shown));
        QCOMPARE(TestUi().prompts.constLast().style, 1);
        // Cancel answers -1, whatever the start.
        QCOMPARE(ShowColorDialog(nullptr, false, initial), -1L);
    }

    void colorDialogAnswers_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<long>("answer");
        QTest::newRow("ok") << true << long(0x00C08040);
        QTest::newRow("cancel") << false << -1L;
    }

    void colorDialogAnswers()
    {
        QFETCH(bool, accept);
        QFETCH(long, answer);
        QtUi ui;
        QColor openedOn;
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<QColorDialog*>(w);
            QVERIFY(dlg);
            // The dialog was opened on 0x0000FF and is expected to show Qt::red, so the low byte
            // is red. Likewise QColor(0x40, 0x80, 0xC0) answers 0x00C08040, with blue 0xC0 in the
            // high byte.
            openedOn = dlg->currentColor();
            dlg->setCurrentColor(QColor(0x40, 0x80, 0xC0));
            accept ? dlg->accept() : dlg->reject();
        });
        QCOMPARE(ui.ShowColorDialog(nullptr, true, 0x0000FF), answer);
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(openedOn, QColor(Qt::red));
    }

    void printerSettingsAreCopied()
    {
        // Both are PDF printers, so the test needs no print queue.
        QPrinter from(QPrinter::HighResolution);
        from.setOutputFormat(QPrinter::PdfFormat);
        from.setCopyCount(3);
        from.setPageOrientation(QPageLayout::Landscape);
        from.setPageSize(QPageSize(QPageSize::A5));
        from.setColorMode(QPrinter::GrayScale);
        QPrinter to(QPrinter::HighResolution);
        to.setOutputFormat(QPrinter::PdfFormat);
        CopyPrinterSettings(from, to);
        QCOMPARE(to.copyCount(), 3);
        QCOMPARE(to.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(to.pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(to.colorMode(), QPrinter::GrayScale);
    }

    void printerProcedureAnswersTheUi()
    {
        // Answered in order: the first call true, the second false, each logged as a "Printer"
        // prompt.
        TestUi().printerAnswers << true << false;
        QVERIFY(ShowPrinter(nullptr, 0));
        QVERIFY(!ShowPrinter(nullptr, 0));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Printer")).size(), 2);
    }

    // The application printer starts as the system's default printer, and as none when the system
    // has no default (Qt would take its first queue, one the user never chose). This is the first
    // use of it in this test program.
    void applicationPrinterStartsAsTheDefaultPrinter()
    {
        QCOMPARE(CurrentPrinter().printerName(), QPrinterInfo::defaultPrinterName());
    }

    void cancelledPrinterDialogLeavesThePrinter()
    {
        QPrinter& current = CurrentPrinter();
        // Changed before the dialog, so a rejected dialog can be seen to leave both the copy count
        // and the printer name as they were.
        current.setCopyCount(2);
        const QString name = current.printerName();
        QtUi ui;
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<QDialog*>(w);
            QVERIFY(dlg);
            dlg->reject();
        });
        QVERIFY(!ui.ShowPrinter(nullptr, 0));
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(current.copyCount(), 2);
        QCOMPARE(current.printerName(), name);
    }

    // A command's hourglass (here two, one inside the other) is off while a box or a dialog asks
    // the user something, and back, both of them, for the work that goes on after it.
    void noModalWindowShowsUnderTheHourglass_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* window : {"MsgBox", "InputBox", "Open", "Save", "Color", "Font", "Printer", "a dialog"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }

    void noModalWindowShowsUnderTheHourglass()
    {
        QFETCH(QString, window);
        QtUi ui;
        // Each entry opens one kind of modal window. The last is a bare QDialog not opened through
        // QtUi, and it must hide the cursor all the same.
        const QHash<QString, std::function<void()>> show = {
            {QStringLiteral("MsgBox"), [&] { ui.MsgBox(QStringLiteral("Go on?"), MsgBoxStyle::YesNo); }},
            {QStringLiteral("InputBox"), [&] { ui.InputBox(QStringLiteral("Name?")); }},
            {QStringLiteral("Open"), [&] { int i = 0; ui.ShowOpenFileDialog(QStringLiteral("All|*.*"), {}, {}, 0, nullptr, i); }},
            {QStringLiteral("Save"), [&] { int i = 0; ui.ShowSaveFileDialog(QStringLiteral("All|*.*"), {}, {}, 0, nullptr, i); }},
            {QStringLiteral("Color"), [&] { ui.ShowColorDialog(nullptr, true, 0); }},
            {QStringLiteral("Font"), [&] { OleColor c = 0; ui.ShowFontDialog(nullptr, std::nullopt, c); }},
            {QStringLiteral("Printer"), [&] { ui.ShowPrinter(nullptr, 0); }},
            {QStringLiteral("a dialog"), [] { QDialog().exec(); }},
        };
        // Two nested override cursors, BusyCursor on top.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        const QCursor* shown = nullptr;
        ModalDriver driver([&](QWidget* w) {
            shown = QGuiApplication::overrideCursor();
            qobject_cast<QDialog*>(w)->reject();
        });
        show.value(window)();
        QVERIFY(driver.ran() && !driver.timedOut());
        // Null means no override cursor at all while the window shows, not merely another shape.
        QCOMPARE(shown, nullptr);
        QList<Qt::CursorShape> after;
        // Pops the stack top first, hence Busy before Wait. This also leaves no override cursor
        // for the next test.
        while (const QCursor* c = QGuiApplication::overrideCursor()) {
            after << c->shape();
            QGuiApplication::restoreOverrideCursor();
        }
        QCOMPARE(after, (QList<Qt::CursorShape>{Qt::BusyCursor, Qt::WaitCursor}));
    }
};

QM_TEST_MAIN(TestCommonDialogs)
#include "test_commondialogs.moc"
