// The File menu's import, export and printing commands through the program's own work (the
// dispatcher's own table is tested with doubles in test_dispatcher).
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "NodeCollection.h"
#include "PrinterProfile.h"
#include "QtUi.h"
#include "frmExport.h"
#include "frmPageSetup.h"
#include "frmPics.h"
#include "frmPowerPoint.h"
#include "frmPrint.h"
#include "printer.h"

#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>

namespace {
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}


// A window with a saved map whose one slice holds nodes of these texts.
frmMain* SavedWindow(const QString& path, const QStringList& texts)
{
    frmMain* w = NewWindow();
    for (const QString& text : texts)
        w->CurrentCanvas()->Nodes().Add(500 * texts.indexOf(text), 300, 1200, 600)->setDescription(text);
    w->clsSettings().setDatabase(path);
    DoSave(*w);
    return w;
}

// Answers the file dialog with path under that filter.
void ChooseFile(const QString& path, int filter)
{
    TestUi().fileAnswers.enqueue(path);
    TestUi().filterIndexAnswers.enqueue(filter);
}

// Presses OK in the report or presentation export's dialog.
void PressExportOk(QWidget* dialog)
{
    if (auto* report = qobject_cast<frmExport*>(dialog))
        report->cmdOK->click();
    else if (auto* slides = qobject_cast<frmPowerPoint*>(dialog))
        slides->cmdOK->click();
}
}

class TestCommands : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void cleanup()
    {
        delete frmPrint::Loaded();
        DeleteAllWindows();
    }

    // A slice exported to a comma-separated file and imported over another window's slice
    // arrives whole, as one undo step that marks the map changed.
    void commaSeparatedRoundTrip()
    {
        frmMain* from = SavedWindow(dir.filePath(QStringLiteral("Trip from.qmap")), {"Alpha", "Beta", "Gamma"});
        const QString csv = dir.filePath(QStringLiteral("trip file.csv"));
        ChooseFile(csv, 2);
        ChooseMenuItem(*from, QStringLiteral("mnuFileExport"));
        QVERIFY(QFile::exists(csv));
        QVERIFY(!from->clsSettings().Dirty);

        frmMain* to = NewWindow();
        CanvasModel& canvas = *to->CurrentCanvas();
        canvas.Nodes().Add(0, 0, 500, 500)->setDescription(QStringLiteral("Replaced"));
        const int steps = canvas.undoStack()->count();
        ChooseFile(csv, 3);
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        ChooseMenuItem(*to, QStringLiteral("mnuFileImport"));
        QCOMPARE(VisibleTexts(canvas), (QStringList{"Alpha", "Beta", "Gamma"}));
        QVERIFY(to->clsSettings().Dirty);
        QCOMPARE(canvas.undoStack()->count(), steps + 1);
        canvas.Undo();
        QCOMPARE(VisibleTexts(canvas), QStringList{"Replaced"});
    }

    // A canvas file imported over the slice: one Undo brings the slice back as it was.
    void canvasFileImportIsOneStep()
    {
        const QString file = dir.filePath(QStringLiteral("two nodes.qfl"));
        {
            CanvasModel source;
            source.Nodes().Add(0, 0, 800, 400)->setDescription(QStringLiteral("One"));
            source.Nodes().Add(1000, 0, 800, 400)->setDescription(QStringLiteral("Two"));
            source.SaveFile(file);
        }
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        canvas.Nodes().Add(0, 0, 500, 500)->setDescription(QStringLiteral("Replaced"));
        const int nodes = canvas.Nodes().Count();
        const int steps = canvas.undoStack()->count();
        ChooseFile(file, 2);
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        ChooseMenuItem(*w, QStringLiteral("mnuFileImport"));
        QCOMPARE(VisibleTexts(canvas), (QStringList{"One", "Two"}));
        QVERIFY(w->clsSettings().Dirty);
        QCOMPARE(canvas.undoStack()->count(), steps + 1);
        canvas.Undo();
        QCOMPARE(VisibleTexts(canvas), QStringList{"Replaced"});
        QCOMPARE(canvas.Nodes().Count(), nodes);
    }

    // File > Export Picture over a symbolic link planted at the chosen name replaces the link;
    // the file it pointed to is not written.
    void pictureExportReplacesALinkAtItsName()
    {
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        WriteFile(victim, "the user's own file");
        const QString picture = dir.filePath(QStringLiteral("planted.svg"));
        QFile::remove(picture);
        QVERIFY(QFile::link(victim, picture));
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(0, 0, 1200, 600)->setDescription(QStringLiteral("Shown"));
        ChooseFile(picture, 1);
        ChooseMenuItem(*w, QStringLiteral("mnuFileExportPicture"));
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
        QCOMPARE(Bytes(victim), QByteArray("the user's own file"));
        QVERIFY(!QFileInfo(picture).isSymLink());
        QVERIFY(Bytes(picture).contains("<svg"));
    }

    // Every kind of file File > Export writes, over a symbolic link planted at the chosen name:
    // the link is replaced by the export's own file, and the file it pointed to is not written.
    void fileExportReplacesALinkAtItsName_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("canvas file") << 1 << "planted.qfl" << QByteArray("{");
        QTest::newRow("comma-separated") << 2 << "planted.csv" << QByteArray("Type, Key");
        QTest::newRow("rich text") << 3 << "planted.rtf" << QByteArray("{\\rtf");
        QTest::newRow("HTML") << 4 << "planted.htm" << QByteArray("<");
        QTest::newRow("presentation") << 5 << "planted.pptx" << QByteArray("PK");
    }
    void fileExportReplacesALinkAtItsName()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);
        QFETCH(QByteArray, starts);
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        WriteFile(victim, "the user's own file");
        const QString path = dir.filePath(name);
        QFile::remove(path);
        QVERIFY(QFile::link(victim, path));
        frmMain* w = SavedWindow(dir.filePath(QStringLiteral("Linked.qmap")), {"Shown"});
        ChooseFile(path, filter);
        ModalDriver ok(PressExportOk);
        ChooseMenuItem(*w, QStringLiteral("mnuFileExport"));
        QVERIFY(!ok.timedOut());
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
        QCOMPARE(Bytes(victim), QByteArray("the user's own file"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY2(Bytes(path).startsWith(starts), Bytes(path).left(40).constData());
    }

    // Another map's slices become new slices of this window.
    void mapImportAddsItsSlices()
    {
        const QString source = dir.filePath(QStringLiteral("Other map.qmap"));
        delete SavedWindow(source, {"Imported"});
        frmMain* w = NewWindow();
        ChooseFile(source, 1);
        ChooseMenuItem(*w, QStringLiteral("mnuFileImport"));
        QCOMPARE(w->SSTab().TabCount(), 2);
        QCOMPARE(VisibleTexts(*w->AddFlow1(1)), QStringList{"Imported"});
        QVERIFY(w->clsSettings().Dirty);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);
    }

    // The report and presentation exports open their dialog; its OK writes the chosen file.
    void dialogExportsWriteTheChosenFile_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("rich text") << 3 << "Report.rtf" << "Report.rtf" << QByteArray("{\\rtf");
        QTest::newRow("presentation") << 5 << "Slides.ppt" << "Slides.pptx" << QByteArray("PK");
    }

    void dialogExportsWriteTheChosenFile()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts);
        frmMain* w = SavedWindow(dir.filePath(QStringLiteral("Reported.qmap")), {"Reported"});
        const QString path = dir.filePath(name);
        ChooseFile(path, filter);
        ModalDriver ok(PressExportOk);
        ChooseMenuItem(*w, QStringLiteral("mnuFileExport"));
        QVERIFY(ok.ran());
        QVERIFY(!ok.timedOut());
        QVERIFY2(Bytes(dir.filePath(written)).startsWith(starts), qPrintable(written));
        QVERIFY(!w->clsSettings().Dirty);
    }

    // Printing goes to the default printer at once, with no dialog, and unloads the print window.
    void printWritesTheSlice()
    {
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        CurrentPrinter().setOutputFileName(pdf);
        PrinterProfile::instance().setQueueSource([] { return QStringList{QStringLiteral("Office")}; },
                                                  [] { return QStringLiteral("Office"); });
        TestUi().printers = QStringList{QStringLiteral("Office")};
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(0, 0, 1500, 900)->setDescription(QStringLiteral("On paper"));
        ChooseMenuItem(*w, QStringLiteral("mnuFilePrint"));
        CurrentPrinter().setOutputFileName(QString());
        QVERIFY(Bytes(pdf).startsWith("%PDF"));
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // Without a default printer nothing is printed, and the box says why.
    void printWithoutADefaultPrinterTellsTheUser()
    {
        PrinterProfile::instance().setQueueSource([] { return QStringList{QStringLiteral("Office")}; },
                                                  [] { return QString(); });
        TestUi().printers = QStringList{QStringLiteral("Office")};
        // The application printer as it starts without a default printer.
        CurrentPrinter().setPrinterName(QString());
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(0, 0, 1500, 900)->setDescription(QStringLiteral("On paper"));
        ChooseMenuItem(*w, QStringLiteral("mnuFilePrint"));
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Printer error: there is no default printer\r\r(Error #482)"));
    }

    // The preview stays open beside the window, on the current slice.
    void printPreviewShowsTheCurrentSlice()
    {
        TestUi().printers = QStringList{QStringLiteral("Office")};
        frmMain* w = NewWindow();
        ChooseMenuItem(*w, QStringLiteral("mnuFilePrintPreview"));
        frmPrint* preview = frmPrint::Loaded();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->AF(), w->CurrentCanvas());
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // Another window closes, and the preview's Print opens the real print dialog before the shared
    // form's end timer runs: the timer's tidying waits until the dialog has returned, and the
    // preview then closes as a cancelled dialog closes it.
    void previewOutlivesTheEndTimerWhileItsDialogShows()
    {
        TestUi().printers = QStringList{QStringLiteral("Office")};
        frmMain* w = NewWindow();
        w->CurrentCanvas()->Nodes().Add(0, 0, 1500, 900)->setDescription(QStringLiteral("On paper"));
        QPointer<frmMain> other = NewWindow();
        ChooseMenuItem(*w, QStringLiteral("mnuFilePrintPreview"));
        QPointer<frmPrint> preview = frmPrint::Loaded();
        QVERIFY(preview);
        QVERIFY(CloseWindow(other));
        QVERIFY(frmPics::Loaded()->tmrEnd->isActive());

        QtUi real;
        struct Restore {
            ~Restore() { Ui::install(&TestUi()); }
        } restore;
        Ui::install(&real);
        bool shownPastTheTimer = false;
        ModalDriver cancel([&](QWidget* dialog) {
            QTimer::singleShot(900, dialog, [&, dialog] {
                shownPastTheTimer = preview && dialog->isVisible() && !frmPics::Loaded()->tmrEnd->isActive();
                static_cast<QDialog*>(dialog)->reject();
            });
        });
        preview->tlbPint->findChild<QAction*>(QStringLiteral("PRINT"))->trigger();

        QVERIFY(cancel.ran() && !cancel.timedOut());
        QVERIFY(shownPastTheTimer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!preview);
        QCOMPARE(frmPics::Loaded()->UsageCount(), 1);
        QCOMPARE(VisibleTexts(*w->CurrentCanvas()), QStringList{"On paper"});
    }

    // "Pages Across" 1 zooms the slice to the canvas control less one scroll bar each way: the
    // control's whole size, whether its scroll bars show or not.
    void fittingMeasuresTheWholeCanvasControl()
    {
        TestUi().printers = QStringList{QStringLiteral("Office")};
        frmMain* w = NewWindow();
        w->resize(900, 700);
        w->show();
        CanvasModel& canvas = *w->CurrentCanvas();
        canvas.Nodes().Add(0, 0, 1500, 900);
        canvas.Nodes().Add(13500, 9000, 1500, 900);
        CanvasView* view = w->AddFlow1View(0);
        QTRY_VERIFY_WITH_TIMEOUT(view->horizontalScrollBar()->isVisible() && view->verticalScrollBar()->isVisible(),
                                 PatienceMs);
        const double bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 15.0;
        const int zoom = ZoomForPages(canvas.ExtentWidth(), canvas.ExtentHeight(), view->width() * 15.0 - bar,
                                      view->height() * 15.0 - bar, 1);
        // Inside the scroll bars, less a scroll bar again, the zoom would be smaller.
        QVERIFY(zoom > ZoomForPages(canvas.ExtentWidth(), canvas.ExtentHeight(),
                                    view->viewport()->width() * 15.0 - bar, view->viewport()->height() * 15.0 - bar, 1));
        ChooseMenuItem(*w, QStringLiteral("mnuFilePrintPreview"));
        frmPrint* preview = frmPrint::Loaded();
        QVERIFY(preview);
        preview->tlbPint->findChild<QAction*>(QStringLiteral("WIDE"))->menu()->actions().at(0)->trigger();
        QCOMPARE(canvas.xZoom(), zoom);
        QCOMPARE(canvas.yZoom(), zoom);
    }

    void pageSetupIsModal()
    {
        TestUi().printers = QStringList{QStringLiteral("Office")};
        frmMain* w = NewWindow();
        QString shown;
        ModalDriver cancel([&](QWidget* dialog) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            static_cast<QDialog*>(dialog)->reject();
        });
        ChooseMenuItem(*w, QStringLiteral("mnuFilePageSetup"));
        QCOMPARE(shown, QStringLiteral("frmPageSetup"));
        QVERIFY(!cancel.timedOut());
    }
};

QM_TEST_MAIN(TestCommands)
#include "test_commands.moc"
