// The File menu's import, export and printing commands through the program's own work (the
// dispatcher's own table is tested with doubles in test_dispatcher).
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "NodeCollection.h"
#include "PrintTestKit.h"
#include "PrinterProfile.h"
#include "QtUi.h"
#include "frmExport.h"
#include "frmPageSetup.h"
#include "frmPics.h"
#include "frmPowerPoint.h"
#include "frmPrint.h"
#include "printer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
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

    // "Print to File (PDF)" chosen in the preview's print dialog is for that print alone: every
    // later print, by File > Print, Ctrl+P, the toolbar's Print or the preview's Print confirmed on
    // the printer the dialog offers, goes to the default printer (the application printer's own
    // file here, as in the other print tests) with the page setup's orientation, fitting and
    // header, and leaves the chosen file as it is; without a default printer the box says so.
    void aPrintToFileIsForThatPrintAlone_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("defaultPrinter");
        for (const char* route : {"File > Print", "Ctrl+P", "toolbar Print", "preview Print"})
            for (const bool defaultPrinter : {true, false})
                QTest::addRow("%s, %s", route, defaultPrinter ? "default printer" : "no default printer")
                    << QString::fromLatin1(route) << defaultPrinter;
    }
    void aPrintToFileIsForThatPrintAlone()
    {
        QFETCH(QString, route);
        QFETCH(bool, defaultPrinter);
        const QString missing = printkit::MissingTool({"pdfinfo", "pdftotext"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing: scripts/install-deps test installs it")));
        const QString defaultPdf = dir.filePath(QStringLiteral("default printer.pdf"));
        const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
        QFile::remove(defaultPdf);
        QFile::remove(chosen);
        PrinterProfile::instance().setQueueSource([] { return QStringList{QStringLiteral("Office")}; },
                                                  [defaultPrinter] { return defaultPrinter ? QStringLiteral("Office") : QString(); });
        QPrinter& app = CurrentPrinter();
        const auto restore = qScopeGuard([&app] { app.setOutputFileName(QString()); });
        app.setOutputFileName(defaultPrinter ? defaultPdf : QString());
        if (!defaultPrinter)
            app.setPrinterName(QString());
        printkit::ScopedDialogUi dialogs;
        dialogs.ui.printers = QStringList{QStringLiteral("Office")};
        frmMain* w = NewActiveWindow();
        QVERIFY(w);
        printkit::BuildTwoPagesWide(*w->CurrentCanvas());

        ModalDriver setup([](QWidget* shown) {
            auto* d = qobject_cast<frmPageSetup*>(shown);
            QVERIFY(d);
            d->optOri[0]->setChecked(true);
            d->chkFit->setChecked(false);
            d->txtHeader->setText(QStringLiteral("Top"));
            d->cmdOK->click();
        });
        ChooseMenuItem(*w, QStringLiteral("mnuFilePageSetup"));
        QVERIFY(setup.ran() && !setup.timedOut());
        // "Print to File (PDF)" as the print dialog leaves it: the application printer writes the file.
        dialogs.ui.onPrinter = [&] {
            app.setOutputFileName(chosen);
            return true;
        };
        const auto printFromPreview = [&] {
            ChooseMenuItem(*w, QStringLiteral("mnuFilePrintPreview"));
            QVERIFY(frmPrint::Loaded());
            frmPrint::Loaded()->tlbPint->findChild<QAction*>(QStringLiteral("PRINT"))->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(frmPrint::Loaded(), nullptr);
        };
        printFromPreview();
        QVERIFY(printkit::Tool(QStringLiteral("pdftotext"), {chosen, QStringLiteral("-")}).output.contains(QStringLiteral("West")));
        // The user's file from now on: nothing may write it again.
        WriteFile(chosen, QByteArray("the user's own file"));
        QVERIFY(!QFile::exists(defaultPdf));
        QCOMPARE(dialogs.ui.promptsOf(QStringLiteral("MsgBox")).size(), 0);

        if (route == QLatin1String("File > Print")) {
            ChooseMenuItem(*w, QStringLiteral("mnuFilePrint"));
        } else if (route == QLatin1String("Ctrl+P")) {
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->AddFlow1View(0)->setFocus();
            QTest::keySequence(w->AddFlow1View(0), QKeySequence(QStringLiteral("Ctrl+P")));
        } else if (route == QLatin1String("toolbar Print")) {
            w->ToolbarButton(w->tlbMain, QStringLiteral("PRINT"))->trigger();
        } else {
            // OK in the print dialog, on the printer it offers.
            dialogs.ui.onPrinter = [] { return true; };
            printFromPreview();
        }

        QVERIFY2(Bytes(chosen) == "the user's own file", "the file chosen for the print to a file was written again");
        QStringList boxes;
        for (const FakeUi::Prompt& box : dialogs.ui.promptsOf(QStringLiteral("MsgBox")))
            boxes << box.text;
        if (!defaultPrinter) {
            QCOMPARE(boxes, QStringList{QStringLiteral("Printer error: there is no default printer\r\r(Error #482)")});
            QVERIFY(!QFile::exists(defaultPdf));
            return;
        }
        QCOMPARE(boxes, QStringList());
        // The page setup's settings: portrait, not fitted to one page (the slice takes pages
        // across), the header.
        const QString info = printkit::Tool(QStringLiteral("pdfinfo"), {defaultPdf}).output;
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY2(size.hasMatch() && size.captured(1).toDouble() < size.captured(2).toDouble(), qPrintable(info));
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.captured(1).toInt() > 1, qPrintable(info));
        const QString text = printkit::Tool(QStringLiteral("pdftotext"), {defaultPdf, QStringLiteral("-")}).output;
        QVERIFY2(text.contains(QStringLiteral("Top")) && text.contains(QStringLiteral("West")), qPrintable(text));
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
