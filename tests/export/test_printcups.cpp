// Printing through CUPS on the two PDF queues of scripts/setup-print-queues: "&Print..." on the
// process's default printer, and "PRINT" from the preview on the printer chosen in the print
// dialog, switched to for that print and back. The system's default printer never changes.
#include "FailureHelpers.h"
#include "HeadlessWindow.h"
#include "ModalDriver.h"
#include "PrintTestKit.h"
#include "PrinterProfile.h"
#include "PrnFlow.h"
#include "QtUi.h"
#include "TestClock.h"
#include "TestMain.h"
#include "frmPrint.h"
#include "modDefPrinter.h"
#include "printcommands.h"
#include "printer.h"
#include "regsettings.h"
#include "vocabulary.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUuid>

#include <optional>
#include <utility>

using namespace printkit;

namespace {
const QString QueueA = QStringLiteral("QM_PDF_A");
const QString QueueB = QStringLiteral("QM_PDF_B");

// The jobs of a queue, as lpstat names them ("QM_PDF_A-12"): which, "completed" or "all".
QStringList Jobs(const QString& queue, const QString& which)
{
    QStringList jobs;
    const Run run = Tool(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o"), queue});
    for (const QString& line : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        jobs << line.section(QLatin1Char(' '), 0, 0);
    return jobs;
}

QStringList CompletedJobs(const QString& queue) { return Jobs(queue, QStringLiteral("completed")); }

QString SystemDefault() { return Tool(QStringLiteral("lpstat"), {QStringLiteral("-d")}).output; }

// Waits for the queue to finish one more job than it had; returns its name, or "".
QString NewJob(const QString& queue, const QStringList& before)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < PatienceMs) {
        for (const QString& job : CompletedJobs(queue))
            if (!before.contains(job))
                return job;
        QTest::qWait(200);
    }
    return {};
}

// Every job of a queue, done or not.
QStringList AllJobs(const QString& queue) { return Jobs(queue, QStringLiteral("all")); }

// Waits until every job handed to CUPS so far has gone through the queue, which does its jobs in
// the order they came: a job sent now, the text file marker, is done. Returns the queue's jobs
// then, done or not, but that one; none if it was not done within the tests' patience.
std::optional<QStringList> SettledJobs(const QString& queue, const QString& marker)
{
    const Run sent = Tool(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-t"),
                                                sTitle + QStringLiteral(" (settled)"), marker});
    const QString job =
        QRegularExpression(QStringLiteral("request id is (\\S+)")).match(sent.output).captured(1);
    if (job.isEmpty())
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    while (!CompletedJobs(queue).contains(job)) {
        if (clock.elapsed() > PatienceMs)
            return std::nullopt;
        QTest::qWait(200);
    }
    QStringList jobs = AllJobs(queue);
    jobs.removeAll(job);
    return jobs;
}

// The PDF cups-pdf wrote for a job: in the queue's folder, its name ending in the job's number.
QString WrittenPdf(const QString& queue, const QString& job)
{
    const QString number = job.section(QLatin1Char('-'), -1);
    QDir folder(QStringLiteral("/var/spool/cups-pdf/") + queue);
    for (const QString& name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        if (name.contains(QRegularExpression(QStringLiteral("job_%1\\D").arg(number))))
            return folder.filePath(name);
    return {};
}
}

class TestPrintCups : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        const QString missing =
            MissingTool({"lp", "lpstat", "pdfinfo", "pdftoppm", "pdfimages", "pdffonts", "pdftotext"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing: scripts/install-deps test installs it")));
        const QStringList queues = QPrinterInfo::availablePrinterNames();
        QVERIFY2(queues.contains(QueueA) && queues.contains(QueueB),
                 "the queues QM_PDF_A and QM_PDF_B are missing: scripts/install-deps test sets them up");
        sTitle = QStringLiteral("Quillmere print ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    }

    void cleanup()
    {
        delete frmPrint::Loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "&Print..." after switching to queue A: the job is A's, not B's; the system default stays.
    void printCommandOnTheSwitchedQueue()
    {
        const QString systemBefore = SystemDefault();
        const QStringList aBefore = CompletedJobs(QueueA), bBefore = CompletedJobs(QueueB);
        SetDefaultPrinterWinNT(QueueA);
        QCOMPARE(PrinterProfile::instance().DefaultPrinterName(), QueueA);

        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        DoPrint(*canvas);

        const QString job = NewJob(QueueA, aBefore);
        QVERIFY2(!job.isEmpty(), "no job completed on QM_PDF_A");
        QCOMPARE(CompletedJobs(QueueB), bBefore);
        QCOMPARE(SystemDefault(), systemBefore);

        // The PDF cups-pdf wrote: the two pages of the slice, drawn.
        const QString pdf = WrittenPdf(QueueA, job);
        QVERIFY2(!pdf.isEmpty(), qPrintable(job));
        QVERIFY(Tool(QStringLiteral("pdfinfo"), {pdf}).output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
        const QString png = dir.filePath(QStringLiteral("page"));
        QCOMPARE(Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                 pdf, png})
                     .exitCode,
                 0);
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    }

    // No default printer, and the application printer on a queue the user never chose: nothing is
    // printed anywhere, and the error says why.
    void noDefaultPrinterPrintsNothing()
    {
        PrinterProfile::instance().setQueueSource([] { return QPrinterInfo::availablePrinterNames(); },
                                                  [] { return QString(); });
        CurrentPrinter().setOutputFileName(QString());
        CurrentPrinter().setPrinterName(QueueA);
        const QStringList aBefore = AllJobs(QueueA), bBefore = AllJobs(QueueB);
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        const AppError e = ErrorOf([&] { DoPrint(*canvas); });
        QCOMPARE(e.Number, 482L);
        QVERIFY2(e.Description.startsWith(QStringLiteral("Printer error: there is no default printer")),
                 qPrintable(e.Description));
        // Once whatever the print left to be done is done, neither queue has a new job.
        QCoreApplication::sendPostedEvents();
        QFile marker(dir.filePath(QStringLiteral("settled.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write("settled\n") > 0);
        marker.close();
        for (const auto& [queue, before] : {std::pair{QueueA, aBefore}, std::pair{QueueB, bBefore}}) {
            const std::optional<QStringList> jobs = SettledJobs(queue, marker.fileName());
            QVERIFY2(jobs, qPrintable(queue + QStringLiteral(" did not finish a job of the test's")));
            QStringList queued;
            for (const QString& job : *jobs)
                if (!before.contains(job))
                    queued << job;
            QVERIFY2(queued.isEmpty(), qPrintable(queued.join(QStringLiteral(", "))));
        }
        PrinterProfile::instance().setQueueSource([] { return QPrinterInfo::availablePrinterNames(); },
                                                  [] { return QPrinterInfo::defaultPrinterName(); });
    }

    // A slice whose nodes cast shadows reaches the queue's PDF with its texts as text and its lines
    // as lines, not as one picture of the page.
    void shadowedSliceKeepsTextAndLines()
    {
        SetDefaultPrinterWinNT(QueueA);
        const QStringList before = CompletedJobs(QueueA);
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        for (int i = 0; i < canvas->Nodes().Count(); ++i)
            canvas->Nodes().at(i)->setShadow(1);
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("True"));
        DoPrint(*canvas);

        const QString job = NewJob(QueueA, before);
        QVERIFY2(!job.isEmpty(), "no job completed on QM_PDF_A");
        const QString pdf = WrittenPdf(QueueA, job);
        QVERIFY2(!pdf.isEmpty(), qPrintable(job));
        // The listings' two heading lines and nothing more: no picture on the page.
        const Run images = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QCOMPARE(images.output.trimmed().split(QLatin1Char('\n')).size(), 2);
        QVERIFY2(Tool(QStringLiteral("pdffonts"), {pdf}).output.trimmed().split(QLatin1Char('\n')).size() > 2,
                 "no font in the PDF");
        // Text there is (the queue's conversion to PostScript and back keeps it as text, though not
        // which letters it holds).
        QVERIFY(!Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).output.trimmed().isEmpty());
    }

    // "PRINT" from the preview with queue B chosen while A is the default: switch to B, print on B,
    // switch back to A, in that order; the window unloads.
    void printFromPreviewOnTheChosenQueue()
    {
        const QString systemBefore = SystemDefault();
        SetDefaultPrinterWinNT(QueueA);
        CurrentPrinter().setOutputFileName(QString());
        CurrentPrinter().setPrinterName(QueueA);
        const QStringList aBefore = CompletedJobs(QueueA), bBefore = CompletedJobs(QueueB);

        ScopedDialogUi ui;
        ui.ui.onPrinter = [] {
            CurrentPrinter().setPrinterName(QueueB);
            return true;
        };
        QStringList steps;
        connect(&PrinterProfile::instance(), &PrinterProfile::settingChange, this,
                [&] { steps << QStringLiteral("default ") + PrinterProfile::instance().DefaultPrinterName(); });

        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        DoPrintPreview(*canvas);
        frmPrint* w = frmPrint::Loaded();
        w->PrnFlow1->setPrinterFor([&](const QString& device) {
            steps << QStringLiteral("print on ") + device;
            return PrintTargetFor(device);
        });
        w->tlbPint->findChild<QAction*>(QStringLiteral("PRINT"))->trigger();
        disconnect(&PrinterProfile::instance(), nullptr, this, nullptr);

        QCOMPARE(steps, (QStringList{QStringLiteral("default ") + QueueB, QStringLiteral("print on ") + QueueB,
                                     QStringLiteral("default ") + QueueA}));
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QVERIFY2(!NewJob(QueueB, bBefore).isEmpty(), "no job completed on QM_PDF_B");
        QCOMPARE(CompletedJobs(QueueA), aBefore);
        QCOMPARE(SystemDefault(), systemBefore);
    }

    // "Print to File (PDF)" chosen in the print dialog itself writes that file for that print
    // alone: the print command after it prints on the default queue and leaves the file as it is.
    void printAfterAPrintToFileGoesToTheDefaultQueue()
    {
        SetDefaultPrinterWinNT(QueueA);
        CurrentPrinter().setOutputFileName(QString());
        CurrentPrinter().setPrinterName(QueueA);
        const QStringList aBefore = CompletedJobs(QueueA), bBefore = CompletedJobs(QueueB);
        const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
        QFile::remove(chosen);
        QtUi dialogs;
        Ui* const previous = &Ui::get();
        Ui::install(&dialogs);
        const auto back = qScopeGuard([previous] { Ui::install(previous); });

        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        DoPrintPreview(*canvas);
        ModalDriver driver([&](QWidget* shown) {
            auto* dialog = qobject_cast<QPrintDialog*>(shown);
            QVERIFY(dialog);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(printers && name);
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            name->setText(chosen);
            dialog->accept();
        });
        frmPrint::Loaded()->tlbPint->findChild<QAction*>(QStringLiteral("PRINT"))->trigger();
        QVERIFY(driver.ran() && !driver.timedOut());
        QVERIFY(Tool(QStringLiteral("pdftotext"), {chosen, QStringLiteral("-")}).output.contains(QStringLiteral("West")));
        QFile mark(chosen);
        QVERIFY(mark.open(QIODevice::WriteOnly) && mark.write("the user's own file") > 0);
        mark.close();

        DoPrint(*canvas);
        QVERIFY2(!NewJob(QueueA, aBefore).isEmpty(), "no job completed on QM_PDF_A");
        QVERIFY(mark.open(QIODevice::ReadOnly));
        QCOMPARE(mark.readAll(), QByteArray("the user's own file"));
        QCOMPARE(CompletedJobs(QueueB), bBefore);
    }
};

QM_TEST_MAIN(TestPrintCups)
#include "test_printcups.moc"
