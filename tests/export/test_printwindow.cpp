// The print window: its settings in the registry, the zoom that fits a number of pages and the
// fitting loop, the preview and print commands, the toolbar, printing from the preview through
// the print dialog (the real one too, over the CUPS queues of scripts/setup-print-queues), and
// the window going while its canvas, its slice or the dialog are in use.
#include "CanvasModel.h"
#include "FailureHelpers.h"
#include "HeadlessWindow.h"
#include "ModalDriver.h"
#include "PrinterProfile.h"
#include "PrintTestKit.h"
#include "PrnFlow.h"
#include "QtUi.h"
#include "TestMain.h"
#include "frmPrint.h"
#include "printcommands.h"
#include "printer.h"
#include "regsettings.h"
#include "vocabulary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUuid>

#include <optional>

using namespace printkit;

namespace {
QAction* Button(frmPrint* w, const QString& key) { return w->tlbPint->findChild<QAction*>(key); }

QString Panel(frmPrint* w, const QString& key) { return w->staPrint->findChild<QLabel*>(key)->text(); }

void ChooseItem(frmPrint* w, const QString& key, int item) { Button(w, key)->menu()->actions().at(item - 1)->trigger(); }

QString Stored(const QString& name) { return GetSet(name, QStringLiteral("(absent)")); }

// The two-pages-wide slice in the window's first canvas, shown in the print window.
frmPrint* PreviewFixture(HeadlessWindow& window)
{
    BuildTwoPagesWide(*window.canvases.first());
    DoPrintPreview(*window.canvases.first());
    return frmPrint::Loaded();
}

// The pages of a PDF file drawn by poppler at 144 dots an inch (a dot half a point), in order.
QList<QImage> PdfPages(const QString& pdf, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString prefix = folder + QStringLiteral("/page");
    if (Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), pdf, prefix})
            .exitCode
        != 0)
        return {};
    QStringList names = QDir(folder).entryList({QStringLiteral("page-*.png")}, QDir::Files);
    // pdftoppm pads the numbers to one width: in order by name.
    names.sort();
    QList<QImage> pages;
    for (const QString& name : names)
        pages << QImage(QDir(folder).filePath(name));
    return pages;
}

bool Dark(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 160; }

bool HasInk(const QImage& page)
{
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Dark(page, x, y))
                return true;
    return false;
}

// The length of the first dark run in the topmost row that has ink: on the two-pages-wide slice's
// first page, the top edge of its first node (2,500 twips wide, 250 dots at true size).
int TopEdgeLength(const QImage& page)
{
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Dark(page, x, y)) {
                int end = x;
                while (end + 1 < page.width() && Dark(page, end + 1, y))
                    ++end;
                return end - x + 1;
            }
    return 0;
}

// The slice's scale on paper, from the first page of the two-pages-wide slice.
double PrintedScale(const QList<QImage>& pages) { return pages.isEmpty() ? 0 : TopEdgeLength(pages.first()) * 10 / 2500.0; }

// The names of the print jobs CUPS holds or has held, on every queue; nothing when CUPS cannot
// be asked. The request is written into the folder.
std::optional<QStringList> JobTitles(const QString& folder)
{
    const QString request = folder + QStringLiteral("/get-jobs.test");
    QFile file(request);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("{ OPERATION Get-Jobs GROUP operation-attributes-tag\n"
                      "  ATTR charset attributes-charset utf-8 ATTR naturalLanguage attributes-natural-language en\n"
                      "  ATTR uri printer-uri $uri ATTR name requesting-user-name $user ATTR keyword which-jobs all\n"
                      "  ATTR keyword requested-attributes job-name STATUS successful-ok DISPLAY job-name }\n")
            < 0)
        return std::nullopt;
    file.close();
    const Run run = Tool(QStringLiteral("ipptool"), {QStringLiteral("-c"), QStringLiteral("ipp://localhost/"), request});
    if (run.exitCode != 0)
        return std::nullopt;
    // A heading line, then one name a line.
    return run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
}

// Lets windows that were let go be destroyed.
void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A fake of the print control's pages for the fitting loop: the pages follow the zoom only when
// they are worked out.
struct FakePages {
    int zoom = 100;
    int pages = 1;
    std::function<int(int)> pagesAtZoom;
    std::function<int(int)> zoomForPages;
    QList<int> zoomsAsked;
    int paginations = 0;

    int run(int wanted)
    {
        zoom = zoomForPages(wanted);
        pages = pagesAtZoom(zoom);
        return FitPagesLoop(
            wanted, [&] { return pages; },
            [&] {
                ++paginations;
                pages = pagesAtZoom(zoom);
            },
            [&](int n) {
                zoomsAsked << n;
                zoom = zoomForPages(n);
            });
    }
};
}

class TestPrintWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString appPdf;

private slots:
    void initTestCase()
    {
        sTitle = QStringLiteral("Quillmere Test");
        // Nothing here reaches a real printer: the application printer writes a file.
        appPdf = dir.filePath(QStringLiteral("application.pdf"));
        CurrentPrinter().setOutputFileName(appPdf);
        CurrentPrinter().setPageSize(QPageSize(QPageSize::Letter));
    }

    void init()
    {
        ClearRegistry();
        PrinterProfile::instance().setQueueSource(
            [] { return QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}; },
            [] { return QStringLiteral("Alpha"); });
        CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
        QFile::remove(appPdf);
    }

    void cleanup()
    {
        delete frmPrint::Loaded();
        Settle();
    }

    // What loading reads: each stored value, or its default when it is absent or not one of the
    // values the window writes.
    void settingsOnLoad_data()
    {
        QTest::addColumn<QStringList>("stored"); // name=value
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("ori");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        QTest::newRow("none stored") << QStringList() << true << 2 << "" << "|<PAGE>|";
        QTest::newRow("False and 1") << QStringList{"FitToPage=False", "Ori=1"} << false << 1 << "" << "|<PAGE>|";
        QTest::newRow("True and 2, texts") << QStringList{"FitToPage=True", "Ori=2", "Header=Top|<PAGE>|", "Footer="}
                                           << true << 2 << "Top|<PAGE>|" << "";
        QTest::newRow("letter case of a truth value") << QStringList{"FitToPage=false"} << false << 2 << "" << "|<PAGE>|";
        QTest::newRow("fit not a truth value") << QStringList{"FitToPage=yes", "Ori=1"} << true << 1 << "" << "|<PAGE>|";
        QTest::newRow("fit empty") << QStringList{"FitToPage="} << true << 2 << "" << "|<PAGE>|";
        QTest::newRow("ori 3") << QStringList{"FitToPage=False", "Ori=3"} << false << 2 << "" << "|<PAGE>|";
        QTest::newRow("ori 0") << QStringList{"Ori=0"} << true << 2 << "" << "|<PAGE>|";
        QTest::newRow("ori not a number") << QStringList{"Ori=Landscape"} << true << 2 << "" << "|<PAGE>|";
        QTest::newRow("ori with a fraction") << QStringList{"Ori=1.5"} << true << 2 << "" << "|<PAGE>|";
    }
    void settingsOnLoad()
    {
        QFETCH(QStringList, stored);
        for (const QString& pair : stored)
            SaveSet(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        frmPrint* w = frmPrint::Load();
        QVERIFY(!w->isVisible());
        QCOMPARE(frmPrint::Load(), w);
        QTEST(w->PrnFlow1->FitToPage(), "fit");
        QTEST(w->PrnFlow1->Ori(), "ori");
        QTEST(w->PrnFlow1->Header(), "header");
        QTEST(w->PrnFlow1->Footer(), "footer");
        QFETCH(int, ori);
        QCOMPARE(CurrentPrinter().pageLayout().orientation(), ori == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(w->PrnFlow1->DocTitle(), sTitle);
        QVERIFY(w->PrnFlow1->DisplayFlag());
    }

    // Unloading sets the canvas zoom back to 100 and writes the four values.
    void unloadWritesTheFourValues()
    {
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        canvas->setxZoom(250);
        canvas->setyZoom(250);
        frmPrint* w = frmPrint::Load();
        const QPointer<frmPrint> guard(w);
        w->setAF(canvas);
        w->PrnFlow1->setFitToPage(false);
        w->PrnFlow1->setHeader(QStringLiteral("H|<PAGE>"));
        w->PrnFlow1->setFooter(QString());
        w->PrnFlow1->setOri(1);
        w->Unload();
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(Stored(QStringLiteral("FitToPage")), QStringLiteral("False"));
        QCOMPARE(Stored(QStringLiteral("Footer")), QString());
        QCOMPARE(Stored(QStringLiteral("Header")), QStringLiteral("H|<PAGE>"));
        QCOMPARE(Stored(QStringLiteral("Ori")), QStringLiteral("1"));
        QCOMPARE(canvas->xZoom(), 100);
        QCOMPARE(canvas->yZoom(), 100);
        QVERIFY(!window.document.Dirty);
        Settle();
        QVERIFY(!guard);
        // The next load reads them back.
        QCOMPARE(frmPrint::Load()->PrnFlow1->Header(), QStringLiteral("H|<PAGE>"));
    }

    void zoomForPages_data()
    {
        QTest::addColumn<QSizeF>("extent");
        QTest::addColumn<QSizeF>("visible");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("zoom");
        QTest::newRow("half rounds down to even") << QSizeF(8000, 10) << QSizeF(1000, 1000) << 1 << 12;
        QTest::newRow("half rounds up to even") << QSizeF(8000, 10) << QSizeF(1080, 1000) << 1 << 14;
        QTest::newRow("the smaller zoom: width") << QSizeF(4500, 1000) << QSizeF(9000, 5000) << 1 << 200;
        QTest::newRow("the smaller zoom: height") << QSizeF(1000, 2500) << QSizeF(9000, 5000) << 1 << 200;
        QTest::newRow("n pages") << QSizeF(4500, 1000) << QSizeF(9000, 5000) << 3 << 600;
        QTest::newRow("no width") << QSizeF(0, 1000) << QSizeF(9000, 5000) << 1 << 0;
        QTest::newRow("no height") << QSizeF(1000, 0) << QSizeF(9000, 5000) << 1 << 0;
        QTest::newRow("below 1 gives 1") << QSizeF(1e7, 1e7) << QSizeF(9000, 5000) << 1 << 1;
        QTest::newRow("no visible area gives 1") << QSizeF(1000, 1000) << QSizeF(-200, 5000) << 2 << 1;
    }
    void zoomForPages()
    {
        QFETCH(QSizeF, extent);
        QFETCH(QSizeF, visible);
        QFETCH(int, n);
        QTEST(ZoomForPages(extent.width(), extent.height(), visible.width(), visible.height(), n), "zoom");
    }

    // The fitting loop against pages that follow the zoom: one page per 100 %.
    void fittingLoop_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("zoomPerPage"); // zoomForPages(n) = n x zoomPerPage + offset
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("finalZoom");
        QTest::newRow("reached at once") << 3 << 100 << 0 << 0 << 300;
        QTest::newRow("after four tries") << 3 << 100 << -150 << 4 << 450;
        QTest::newRow("never: exactly 20 tries") << 2 << 0 << 100 << 20 << 100;
    }
    void fittingLoop()
    {
        QFETCH(int, wanted);
        QFETCH(int, zoomPerPage);
        QFETCH(int, offset);
        FakePages fake;
        fake.pagesAtZoom = [](int zoom) { return std::max(1, zoom / 100); };
        fake.zoomForPages = [=](int n) { return n * zoomPerPage + offset; };
        QTEST(fake.run(wanted), "tries");
        QTEST(fake.zoom, "finalZoom");
        QFETCH(int, tries);
        QCOMPARE(fake.paginations, tries);
        // Each pass zooms for one page more, starting from the number wanted.
        for (int i = 0; i < fake.zoomsAsked.size(); ++i)
            QCOMPARE(fake.zoomsAsked.at(i), wanted + i);
    }

    // "Print Preview...": the window shows the slice's pages, activation sets the zoom list and the
    // fit button, and the toolbar works on the preview only.
    void previewAndToolbar()
    {
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        frmPrint* w = PreviewFixture(window);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->AF(), canvas);
        QCOMPARE(w->PrnFlow1->SourceHwnd(), canvas);
        QCOMPARE(w->windowTitle(), QStringLiteral("Print"));
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/2"));
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: 2"));
        QCOMPARE(Panel(w, QStringLiteral("VPAGE")), QStringLiteral("Vertical Pages: 1"));
        // Activation: a zoom of 0 selects "100%", which sets the zoom.
        QTRY_COMPARE_WITH_TIMEOUT(w->cboZoom->currentText(), QStringLiteral("100%"), PatienceMs);
        QCOMPARE(w->PrnFlow1->Zoom(), 100);
        QVERIFY(!Button(w, QStringLiteral("FIT"))->isChecked());
        w->cboZoom->setCurrentIndex(w->cboZoom->findData(50));
        QCOMPARE(w->PrnFlow1->Zoom(), 50);

        // The panel names the page stepped to.
        Button(w, QStringLiteral("NEXT"))->trigger();
        QCOMPARE(w->PrnFlow1->CurrentPage(), 2);
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 2/2"));

        // Portrait changes the preview, not the application printer.
        const QPageLayout::Orientation before = CurrentPrinter().pageLayout().orientation();
        Button(w, QStringLiteral("PORTRAIT"))->trigger();
        QCOMPARE(w->PrnFlow1->Ori(), 1);
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: 3"));
        QCOMPARE(CurrentPrinter().pageLayout().orientation(), before);
        Button(w, QStringLiteral("LANDSCAPE"))->trigger();
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: 2"));

        Button(w, QStringLiteral("FIT"))->trigger();
        QVERIFY(w->PrnFlow1->FitToPage());
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/1"));
        Button(w, QStringLiteral("FIT"))->trigger();
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/2"));
        QVERIFY(!window.document.Dirty);
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // "DOWN" and "WIDE": the button sets the canvas zoom back to 100; an item fits the diagram
    // to that many pages, with the hourglass only while it works.
    void fittingToPages()
    {
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        frmPrint* w = PreviewFixture(window);

        ChooseItem(w, QStringLiteral("WIDE"), 1);
        QCOMPARE(w->PrnFlow1->HorzPages(), 1);
        QVERIFY(canvas->xZoom() < 100);
        QCOMPARE(canvas->yZoom(), canvas->xZoom());

        ChooseItem(w, QStringLiteral("WIDE"), 3);
        QCOMPARE(w->PrnFlow1->HorzPages(), 3);
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: 3"));

        // The slice is flat: three pages down take more than one try.
        ChooseItem(w, QStringLiteral("DOWN"), 3);
        QVERIFY(w->PrnFlow1->VertPages() >= 3);
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        Button(w, QStringLiteral("DOWN"))->trigger();
        QCOMPARE(canvas->xZoom(), 100);
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: 2"));

        // An empty slice keeps its zoom.
        canvas->Nodes().Clear();
        canvas->setxZoom(150);
        canvas->setyZoom(150);
        w->ZoomToPages(2);
        QCOMPARE(canvas->xZoom(), 150);
        QVERIFY(!window.document.Dirty);
    }

    // The "PAGE" panel names the page in view, whether stepped to or scrolled to.
    void statusNamesThePageInView()
    {
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        HeadlessWindow window;
        // Four pages across and four down.
        CanvasModel& canvas = *window.canvases.first();
        canvas.Nodes().Add(0, 0, 2500, 900)->setDescription(QStringLiteral("First"));
        canvas.Nodes().Add(37000, 28000, 2500, 900)->setDescription(QStringLiteral("Last"));
        DoPrintPreview(canvas);
        frmPrint* w = frmPrint::Loaded();
        w->resize(1000, 700);
        QTRY_COMPARE_WITH_TIMEOUT(w->cboZoom->currentText(), QStringLiteral("100%"), PatienceMs);
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/16"));

        Button(w, QStringLiteral("NEXT"))->trigger();
        Button(w, QStringLiteral("NEXT"))->trigger();
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 3/16"));
        Button(w, QStringLiteral("PRIOR"))->trigger();
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 2/16"));

        // Scrolled to the end and back to the start, as the user drags the scroll bars.
        auto* pages = w->PrnFlow1->findChild<QGraphicsView*>();
        QVERIFY(pages);
        for (QScrollBar* bar : {pages->horizontalScrollBar(), pages->verticalScrollBar()})
            bar->setValue(bar->maximum());
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 16/16"));
        QCOMPARE(w->PrnFlow1->CurrentPage(), 16);
        for (QScrollBar* bar : {pages->horizontalScrollBar(), pages->verticalScrollBar()})
            bar->setValue(bar->minimum());
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/16"));
    }

    // "Pages Across" fits the diagram to as many pages as asked for, whatever share of a page the
    // canvas shows: the fitting stops at the first zoom whose pages are enough.
    void fittingGivesThePagesAskedFor_data()
    {
        QTest::addColumn<double>("visible"); // the canvas's visible width, in page widths
        QTest::addColumn<int>("wanted");
        QTest::newRow("half a page, 2 across") << 0.5 << 2;
        QTest::newRow("0.65 of a page, 3 across") << 0.65 << 3;
        QTest::newRow("0.7 of a page, 4 across") << 0.7 << 4;
        QTest::newRow("1.1 pages, 3 across") << 1.1 << 3;
        QTest::newRow("1.5 pages, 2 across") << 1.5 << 2;
        QTest::newRow("twice a page, 3 across") << 2.0 << 3;
    }
    void fittingGivesThePagesAskedFor()
    {
        QFETCH(double, visible);
        QFETCH(int, wanted);
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        HeadlessWindow window;
        // Letter in landscape with 1-inch margins prints 12,960 twips across; the flat slice lets the
        // width decide the zoom.
        const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        window.canvasSize = QSizeF(visible * 12960 + bar * 15, 6000 + bar * 15);
        frmPrint* w = PreviewFixture(window);
        ChooseItem(w, QStringLiteral("WIDE"), wanted);
        QCOMPARE(w->PrnFlow1->HorzPages(), wanted);
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: %1").arg(wanted));
    }

    // What "Pages Across" and "Fit to one page" print, from a canvas window smaller or larger than
    // the page: without either, the slice prints at true size on the two pages it takes, however
    // large the window; fitted to one page, it is shrunk onto one; across n (Fit to one page then
    // gives way) it fills n pages. No page comes out blank.
    void printedPagesAndScale_data()
    {
        QTest::addColumn<QSizeF>("control"); // the canvas control, in twips
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("across"); // the "Pages Across" item chosen, 0 for none
        QTest::addColumn<int>("pages");
        const QSizeF small(7000, 4000), large(28800, 14000); // large: a maximised full-HD window
        for (const auto& [window, control] : {std::pair("small window", small), std::pair("large window", large)})
            for (const bool fit : {false, true})
                for (int across = 0; across <= 3; ++across)
                    QTest::addRow("%s, fit %s, across %d", window, fit ? "on" : "off", across)
                        << control << fit << across << (across > 0 ? across : fit ? 1 : 2);
    }
    void printedPagesAndScale()
    {
        QFETCH(QSizeF, control);
        QFETCH(bool, fit);
        QFETCH(int, across);
        QFETCH(int, pages);
        SaveSet(QStringLiteral("FitToPage"), fit ? QStringLiteral("True") : QStringLiteral("False"));
        // Without a footer every mark on the paper is the slice's.
        SaveSet(QStringLiteral("Footer"), QString());
        HeadlessWindow window;
        window.canvasSize = control;
        frmPrint* w = PreviewFixture(window);
        if (across > 0)
            ChooseItem(w, QStringLiteral("WIDE"), across);
        QCOMPARE(w->PrnFlow1->HorzPages(), pages);
        QCOMPARE(w->PrnFlow1->VertPages(), 1);
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/%1").arg(pages));
        QCOMPARE(Button(w, QStringLiteral("FIT"))->isChecked(), fit && across == 0);
        QCOMPARE(w->PrnFlow1->FitToPage(), fit && across == 0);

        w->PrnFlow1->setPreview(false);
        w->PrnFlow1->Render();
        const QList<QImage> printed = PdfPages(appPdf, dir.filePath(QStringLiteral("pages")));
        QCOMPARE(printed.size(), pages);
        for (int i = 0; i < printed.size(); ++i)
            QVERIFY2(HasInk(printed[i]), qPrintable(QStringLiteral("page %1 is blank").arg(i + 1)));
        // 12,960 twips across a page, the slice 19,500 twips wide; the node's edge on paper is its
        // width and its line's.
        const double scale = PrintedScale(printed);
        const double widthInPages = scale * 19500 / 12960;
        if (across > 0) {
            QVERIFY2(widthInPages > across - 1 && widthInPages <= across * 1.02, qPrintable(QString::number(scale)));
        } else if (fit) {
            QVERIFY2(widthInPages > 0.97 && widthInPages <= 1.02, qPrintable(QString::number(scale)));
        } else {
            QVERIFY2(std::abs(scale - 1) < 0.02, qPrintable(QString::number(scale)));
        }
    }

    // Fit to one page on, then "Pages Across" 2, then Fit to one page on and off again: two pages
    // across each time it is off, never a count run away to hundreds.
    void fitOnThenPagesAcrossThenFitOff()
    {
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("True"));
        HeadlessWindow window;
        frmPrint* w = PreviewFixture(window);
        QVERIFY(Button(w, QStringLiteral("FIT"))->isChecked());
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/1"));
        ChooseItem(w, QStringLiteral("WIDE"), 2);
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/2"));
        QCOMPARE(Panel(w, QStringLiteral("HPAGE")), QStringLiteral("Horizontal Pages: 2"));
        QVERIFY(!Button(w, QStringLiteral("FIT"))->isChecked());
        Button(w, QStringLiteral("FIT"))->trigger();
        QVERIFY(w->PrnFlow1->FitToPage());
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/1"));
        Button(w, QStringLiteral("FIT"))->trigger();
        QVERIFY(!w->PrnFlow1->FitToPage());
        QCOMPARE(Panel(w, QStringLiteral("PAGE")), QStringLiteral("Pages: 1/2"));
        QCOMPARE(Panel(w, QStringLiteral("VPAGE")), QStringLiteral("Vertical Pages: 1"));
    }

    // "PRINT" cancelled: nothing printed, the default printer untouched, the window unloads and
    // saves its settings.
    void printCancelled()
    {
        ScopedDialogUi ui;
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        frmPrint* w = PreviewFixture(window);
        QStringList printed;
        w->PrnFlow1->setPrinterFor([&](const QString& device) {
            printed << device;
            return PrintTargetFor(device);
        });
        QSignalSpy switches(&PrinterProfile::instance(), &PrinterProfile::settingChange);
        w->PrnFlow1->setOri(1);
        Button(w, QStringLiteral("PRINT"))->trigger();
        QCOMPARE(ui.ui.promptsOf(QStringLiteral("Printer")).size(), 1);
        // The application printer took the preview's orientation before the dialog.
        QCOMPARE(CurrentPrinter().pageLayout().orientation(), QPageLayout::Portrait);
        QVERIFY(printed.isEmpty());
        QCOMPARE(switches.size(), 0);
        QVERIFY(!QFile::exists(appPdf));
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(Stored(QStringLiteral("Ori")), QStringLiteral("1"));
        QCOMPARE(Stored(QStringLiteral("FitToPage")), QStringLiteral("True"));
        QCOMPARE(canvas->xZoom(), 100);
    }

    // "PRINT" confirmed: the print follows the dialog (here landscape, to a file), and the stored
    // orientation with it.
    void printConfirmedFollowsTheDialog()
    {
        ScopedDialogUi ui;
        ui.ui.onPrinter = [] {
            CurrentPrinter().setPageOrientation(QPageLayout::Landscape);
            return true;
        };
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        SaveSet(QStringLiteral("Ori"), QStringLiteral("1"));
        HeadlessWindow window;
        Button(PreviewFixture(window), QStringLiteral("PRINT"))->trigger();
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(Stored(QStringLiteral("Ori")), QStringLiteral("2"));
        const Run info = Tool(QStringLiteral("pdfinfo"), {appPdf});
        QVERIFY2(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info.output));
        QVERIFY2(info.output.contains(QStringLiteral("792 x 612 pts")), qPrintable(info.output));
        QVERIFY2(info.output.contains(QRegularExpression(QStringLiteral("Title:\\s+Quillmere Test\\n"))), qPrintable(info.output));
    }

    // "PRINT" through the print dialog itself, on the CUPS queues: the print goes where the dialog
    // says. "Print to File (PDF)" writes the PDF to the file named, and nothing reaches a printer;
    // a printer chosen prints there, also after a print to a file. The printers' prints are caught
    // on their way to the queue (written to a file instead), so that no other test sees a job.
    void printGoesWhereTheDialogSays_data()
    {
        QTest::addColumn<QString>("before"); // the application printer's choice: queue A, or "file"
        QTest::addColumn<QString>("choice"); // in the dialog
        QTest::newRow("Print to File (PDF)") << "QM_PDF_A" << "file";
        QTest::newRow("a printer") << "QM_PDF_A" << "QM_PDF_B";
        QTest::newRow("a printer, after a print to a file") << "file" << "QM_PDF_B";
    }
    void printGoesWhereTheDialogSays()
    {
        QFETCH(QString, before);
        QFETCH(QString, choice);
        const QString missing = MissingTool({"ipptool", "pdfinfo", "pdftotext"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing: scripts/install-deps test installs it")));
        const QString queueA = QStringLiteral("QM_PDF_A");
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(queueA)
                     && QPrinterInfo::availablePrinterNames().contains(QStringLiteral("QM_PDF_B")),
                 "the queues QM_PDF_A and QM_PDF_B are missing: scripts/install-deps test sets them up");
        PrinterProfile::instance().setQueueSource([] { return QPrinterInfo::availablePrinterNames(); },
                                                  [queueA] { return queueA; });
        const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));
        const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
        QFile::remove(earlier);
        QFile::remove(chosen);
        QPrinter& app = CurrentPrinter();
        const auto restore = qScopeGuard([&, title = sTitle] {
            sTitle = title;
            app.setOutputFileName(appPdf);
        });
        app.setOutputFileName(QString());
        app.setPrinterName(queueA);
        if (before == QLatin1String("file"))
            app.setOutputFileName(earlier);
        sTitle = QStringLiteral("Quillmere print ") + QUuid::createUuid().toString(QUuid::Id128).left(8);

        QtUi dialogs;
        Ui::install(&dialogs);
        const auto fake = qScopeGuard([] { Ui::install(&TestUi()); });
        HeadlessWindow window;
        frmPrint* w = PreviewFixture(window);
        struct Target {
            QString device;
            QPrinter::OutputFormat format;
            QString printer;
            QString file;
        };
        QList<Target> targets;
        const QString caught = dir.filePath(QStringLiteral("caught.pdf"));
        w->PrnFlow1->setPrinterFor([&](const QString& device) {
            std::shared_ptr<QPrinter> target = PrintTargetFor(device);
            targets << Target{device, target->outputFormat(), target->printerName(), target->outputFileName()};
            if (target->outputFormat() == QPrinter::NativeFormat && choice != QLatin1String("file")) {
                target = std::make_shared<QPrinter>(QPrinter::HighResolution);
                target->setOutputFileName(caught);
            }
            return target;
        });
        ModalDriver driver([&](QWidget* shown) {
            auto* dialog = qobject_cast<QPrintDialog*>(shown);
            QVERIFY(dialog);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(printers);
            if (choice == QLatin1String("file")) {
                printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                QVERIFY(name);
                name->setText(chosen);
            } else {
                printers->setCurrentIndex(printers->findText(choice));
            }
            dialog->accept();
        });
        Button(w, QStringLiteral("PRINT"))->trigger();
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(targets.size(), 1);
        QVERIFY(!QFile::exists(earlier));
        if (choice == QLatin1String("file")) {
            QCOMPARE(PrinterProfile::instance().DefaultPrinterName(), queueA);
            QCOMPARE(targets[0].format, QPrinter::PdfFormat);
            QCOMPARE(targets[0].file, chosen);
            const Run info = Tool(QStringLiteral("pdfinfo"), {chosen});
            QVERIFY2(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info.output));
            const QString text = Tool(QStringLiteral("pdftotext"), {chosen, QStringLiteral("-")}).output;
            QVERIFY2(text.contains(QStringLiteral("West")) && text.contains(QStringLiteral("East")), qPrintable(text));
            const std::optional<QStringList> jobs = JobTitles(dir.path());
            QVERIFY2(jobs, "CUPS did not list its jobs (ipptool)");
            QVERIFY2(!jobs->contains(sTitle), qPrintable(sTitle));
        } else {
            QCOMPARE(targets[0].device, choice);
            QCOMPARE(targets[0].format, QPrinter::NativeFormat);
            QCOMPARE(targets[0].printer, choice);
            QCOMPARE(targets[0].file, QString());
            QVERIFY(!QFile::exists(chosen));
        }
    }

    // The shared resource form may destroy the window while the print dialog is open: nothing is
    // printed, nothing is touched afterwards, and the settings are saved as it goes.
    void windowDestroyedDuringTheDialog()
    {
        ScopedDialogUi ui;
        ui.ui.onPrinter = [] {
            delete frmPrint::Loaded();
            return true;
        };
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        frmPrint* w = PreviewFixture(window);
        canvas->setxZoom(300);
        Button(w, QStringLiteral("PRINT"))->trigger();
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QVERIFY(!QFile::exists(appPdf));
        QCOMPARE(Stored(QStringLiteral("FitToPage")), QStringLiteral("True"));
        QCOMPARE(canvas->xZoom(), 100);
    }

    // The preview holds its canvas weakly: when the slice or its window goes, the print window
    // unloads and saves its settings.
    void canvasGoesAway_data()
    {
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("the slice") << false;
        QTest::newRow("the window") << true;
    }
    void canvasGoesAway()
    {
        QFETCH(bool, wholeWindow);
        auto* window = new HeadlessWindow;
        CanvasModel* canvas = window->canvases.first();
        const QPointer<frmPrint> w = PreviewFixture(*window);
        w->PrnFlow1->setHeader(QStringLiteral("kept"));
        if (wholeWindow)
            delete window;
        else
            delete canvas;
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(Stored(QStringLiteral("Header")), QStringLiteral("kept"));
        Settle();
        QVERIFY(!w);
        if (!wholeWindow)
            delete window;
    }

    // Destroying the window (as the shared resource form does) or closing it unloads it.
    void destroyedOrClosed_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("destroyed") << false;
        QTest::newRow("closed") << true;
    }
    void destroyedOrClosed()
    {
        QFETCH(bool, close);
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        const QPointer<frmPrint> w = PreviewFixture(window);
        canvas->setxZoom(300);
        w->PrnFlow1->setFooter(QStringLiteral("saved"));
        if (close)
            w->close();
        else
            delete w.data();
        Settle();
        QVERIFY(!w);
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(Stored(QStringLiteral("Footer")), QStringLiteral("saved"));
        QCOMPARE(canvas->xZoom(), 100);
    }

    // A window that goes while the preview command lets events run is not drawn into.
    void windowGoesWhilePreviewCommandWaits()
    {
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        QTimer::singleShot(0, [] { delete frmPrint::Loaded(); });
        DoPrintPreview(*canvas);
        QCOMPARE(frmPrint::Loaded(), nullptr);
    }

    // "&Print...": prints at once with the stored settings, no dialog, the canvas zoom untouched,
    // and the window unloads.
    void printCommand()
    {
        SaveSet(QStringLiteral("Header"), QStringLiteral("Stored header"));
        HeadlessWindow window;
        CanvasModel* canvas = window.canvases.first();
        BuildTwoPagesWide(*canvas);
        canvas->setxZoom(150);
        canvas->setyZoom(150);
        DoPrint(*canvas);
        QCOMPARE(frmPrint::Loaded(), nullptr);
        QCOMPARE(canvas->xZoom(), 150);
        QVERIFY(TestUi().promptsOf(QStringLiteral("Printer")).isEmpty());
        const Run text = Tool(QStringLiteral("pdftotext"), {appPdf, QStringLiteral("-")});
        QVERIFY2(text.output.contains(QStringLiteral("Stored header")), qPrintable(text.output));
        QVERIFY(Tool(QStringLiteral("pdfinfo"), {appPdf}).output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QCOMPARE(Stored(QStringLiteral("Header")), QStringLiteral("Stored header"));
    }

    // "&Print..." prints at true size from a window of any size: the two pages the slice takes.
    void printCommandAtTrueSize_data()
    {
        QTest::addColumn<QSizeF>("control"); // the canvas control, in twips
        QTest::newRow("small window") << QSizeF(7000, 4000);
        QTest::newRow("maximised full-HD window") << QSizeF(28800, 14000);
    }
    void printCommandAtTrueSize()
    {
        QFETCH(QSizeF, control);
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        SaveSet(QStringLiteral("Footer"), QString());
        HeadlessWindow window;
        window.canvasSize = control;
        BuildTwoPagesWide(*window.canvases.first());
        DoPrint(*window.canvases.first());
        const QList<QImage> printed = PdfPages(appPdf, dir.filePath(QStringLiteral("pages")));
        QCOMPARE(printed.size(), 2);
        const double scale = PrintedScale(printed);
        QVERIFY2(std::abs(scale - 1) < 0.02, qPrintable(QString::number(scale)));
    }

    // "A printer is installed": the Ui service lists one.
    void printerInstalled()
    {
        TestUi().printers.clear();
        QVERIFY(!PrinterInstalled());
        TestUi().printers << QStringLiteral("Alpha");
        QVERIFY(PrinterInstalled());
        TestUi().printers.clear();
    }

    // The window on the fixture, two pages across. Under Xvfb with QM_SCREENSHOT naming a file, the
    // X screen is captured there too.
    void previewPicture()
    {
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        HeadlessWindow window;
        frmPrint* w = PreviewFixture(window);
        w->resize(1000, 520);
        QTRY_COMPARE_WITH_TIMEOUT(w->cboZoom->currentText(), QStringLiteral("100%"), PatienceMs);
        w->cboZoom->setCurrentIndex(w->cboZoom->findData(40));
        QCoreApplication::processEvents();
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(QStringLiteral(QM_TEST_BINARY_DIR "/print-preview.png")));
        const QString screen = qEnvironmentVariable("QM_SCREENSHOT");
        if (!screen.isEmpty()) {
            QTest::qWait(500);
            QCOMPARE(Tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), screen}).exitCode, 0);
        }
        // Two white pages side by side across the middle of the preview.
        const QWidget* preview = w->PrnFlow1;
        const int y = preview->mapTo(w, QPoint(0, preview->height() / 2)).y();
        int pages = 0;
        bool inPage = false;
        for (int x = 0; x < shot.width(); ++x) {
            const bool white = shot.pixelColor(x, y) == Qt::white;
            if (white && !inPage)
                ++pages;
            inPage = white;
        }
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    }
};

QM_TEST_MAIN(TestPrintWindow)
#include "test_printwindow.moc"
