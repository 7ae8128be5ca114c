// The print control on a small slice: printed to PDF files read back with poppler-utils, the
// preview's pages, the pages of either orientation, header and footer texts, and the faults that
// must not pass for a print.
#include "AppError.h"
#include "CanvasModel.h"
#include "FailureHelpers.h"
#include "PrinterProfile.h"
#include "PrnFlow.h"
#include "PrintTestKit.h"
#include "TestMain.h"
#include "TextInk.h"

#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

using printkit::BuildTwoPagesWide;
using printkit::FirstPage;

using printkit::MissingTool;
using printkit::Run;
using printkit::Tool;

namespace {
// The control as the print window sets it up, printing on a PDF file of Letter paper.
void SetUp(PrnFlow& flow, const QString& pdf)
{
    flow.setBandFont(::Font{QStringLiteral("Arial"), 8.25});
    flow.setMargins(QMarginsF(1440, 1440, 1440, 1440));
    flow.setOri(2);
    flow.setDocTitle(QStringLiteral("Fixture"));
    flow.setPrinterFor([pdf](const QString&) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setOutputFileName(pdf);
        return printer;
    });
}
}

class TestPrnFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        const QString missing = MissingTool({"pdfinfo", "pdftotext", "pdftoppm"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" is missing: scripts/install-deps test installs it")));
        QVERIFY(dir.isValid());
    }

    // The fixture printed with footer "L|<PAGE>|R": two pages, each with its number between the
    // two texts, each showing its half of the slice.
    void twoPagesWideSliceOnPdf()
    {
        CanvasModel canvas;
        BuildTwoPagesWide(canvas);
        const QString pdf = dir.filePath(QStringLiteral("fixture.pdf"));
        PrnFlow flow;
        SetUp(flow, pdf);
        flow.setFooter(QStringLiteral("L|<PAGE>|R"));
        flow.setHeader(QStringLiteral("<b>Plain</b> & text"));
        flow.setSourceHwnd(&canvas);
        flow.Render();
        QCOMPARE(flow.PageCount(), 2);
        QCOMPARE(flow.HorzPages(), 2);
        QCOMPARE(flow.VertPages(), 1);

        const Run info = Tool(QStringLiteral("pdfinfo"), {pdf});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info.output));
        QVERIFY2(info.output.contains(QStringLiteral("792 x 612 pts")), qPrintable(info.output));
        QVERIFY2(info.output.contains(QRegularExpression(QStringLiteral("Title:\\s+Fixture\\n"))), qPrintable(info.output));

        const Run text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        const QStringList pages = text.output.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        const QRegularExpression footer1(QStringLiteral("L\\s+1\\s+R"));
        const QRegularExpression footer2(QStringLiteral("L\\s+2\\s+R"));
        QVERIFY2(pages[0].contains(footer1) && pages[0].contains(QStringLiteral("West")), qPrintable(pages[0]));
        QVERIFY2(pages[1].contains(footer2) && pages[1].contains(QStringLiteral("East")), qPrintable(pages[1]));
        QVERIFY(!pages[0].contains(QStringLiteral("East")) && !pages[1].contains(QStringLiteral("West")));
        // Header and footer are plain text, not markup.
        QVERIFY2(pages[0].contains(QStringLiteral("<b>Plain</b> & text")), qPrintable(pages[0]));
    }

    // The preview shows the pages a print gives; page stepping stops at the ends.
    void previewShowsThePrintedPages()
    {
        CanvasModel canvas;
        BuildTwoPagesWide(canvas);
        PrnFlow flow;
        SetUp(flow, dir.filePath(QStringLiteral("unused.pdf")));
        flow.setFooter(QStringLiteral("|<PAGE>|"));
        flow.setSourceHwnd(&canvas);
        flow.setPreview(true);
        flow.resize(800, 600);
        flow.show();
        flow.Render();
        QCOMPARE(flow.PageCount(), 2);
        QCOMPARE(flow.findChild<QPrintPreviewWidget*>()->pageCount(), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("unused.pdf"))));

        QList<int> steps{flow.CurrentPage()};
        flow.PrevPage();
        steps << flow.CurrentPage();
        flow.NextPage();
        steps << flow.CurrentPage();
        flow.NextPage();
        steps << flow.CurrentPage();
        flow.PrevPage();
        steps << flow.CurrentPage();
        QCOMPARE(steps, (QList<int>{1, 1, 2, 2, 1}));

        // Portrait: the same slice needs more pages across, and the page turns.
        flow.setOri(1);
        flow.Render();
        QCOMPARE(flow.HorzPages(), 3);
        QCOMPARE(flow.pageLayout().orientation(), QPageLayout::Portrait);
        flow.setFitToPage(true);
        flow.Render();
        QCOMPARE(flow.PageCount(), 1);
        QCOMPARE(flow.findChild<QPrintPreviewWidget*>()->pageCount(), 1);
    }

    // A header longer than the page stays inside its band: the right margin stays blank.
    void longHeaderIsClippedToItsBand()
    {
        CanvasModel canvas;
        BuildTwoPagesWide(canvas);
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        PrnFlow flow;
        SetUp(flow, pdf);
        flow.setFitToPage(true);
        flow.setHeader(QString(400, QLatin1Char('W')));
        flow.setSourceHwnd(&canvas);
        flow.Render();
        const QImage page = FirstPage(pdf, 72, dir.filePath(QStringLiteral("long")));
        QCOMPARE(page.size(), QSize(792, 612));
        // At 72 dpi the printable area starts an inch (72 pixels) from each edge; the header's band
        // ends above the diagram, some 15 pixels lower.
        auto inked = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(page.pixel(x, y)) < 200)
                        return true;
            return false;
        };
        QVERIFY(inked(72, 792 - 80, 72, 86));
        QVERIFY(!inked(792 - 70, 792, 40, 86));
    }

    // A node's text longer than the node prints as text, wrapped inside the node: none of it
    // beyond the border.
    void aLongNodeTextPrintsInsideItsNode()
    {
        CanvasModel canvas;
        textink::LongTextNode(canvas, 3);
        const QString pdf = dir.filePath(QStringLiteral("longtext.pdf"));
        PrnFlow flow;
        SetUp(flow, pdf);
        flow.setSourceHwnd(&canvas);
        flow.Render();
        const Run text = Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.output.startsWith(QStringLiteral("Supercali")), qPrintable(text.output));
        QVERIFY2(!text.output.contains(QStringLiteral("as many as there are")), qPrintable(text.output));
        const QImage page = FirstPage(pdf, 96, dir.filePath(QStringLiteral("longtext")));
        QVERIFY(textink::TextBands(page).size() >= 2);
        QCOMPARE(textink::TextInkOutsideTheFill(page), 0);
    }

    // Faults a print must report instead of passing for done.
    void printFaultsRaise()
    {
        CanvasModel canvas;
        BuildTwoPagesWide(canvas);
        PrnFlow flow;
        SetUp(flow, dir.filePath(QStringLiteral("no such folder/fault.pdf")));
        // No canvas.
        QCOMPARE(ErrorOf([&] { flow.Render(); }).Number, 91L);
        // A printer that cannot write its file cannot start.
        flow.setSourceHwnd(&canvas);
        const AppError e = ErrorOf([&] { flow.Render(); });
        QCOMPARE(e.Number, 482L);
        QVERIFY2(e.Description.startsWith(QStringLiteral("Printer error")), qPrintable(e.Description));
        // A zoom that would give thousands of pages.
        SetUp(flow, dir.filePath(QStringLiteral("huge.pdf")));
        canvas.setxZoom(100000);
        canvas.setyZoom(100000);
        QCOMPARE(ErrorOf([&] { flow.Render(); }).Number, 482L);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("huge.pdf"))));
        QCOMPARE(ErrorOf([&] { flow.setOri(3); }).Number, 380L);
        QCOMPARE(ErrorOf([&] { flow.setZoom(-1); }).Number, 380L);
    }

    // The control holds its canvas weakly: when it goes, nothing of it is kept or drawn.
    void canvasGoingAwayLeavesNothing()
    {
        auto* canvas = new CanvasModel;
        BuildTwoPagesWide(*canvas);
        PrnFlow flow;
        SetUp(flow, dir.filePath(QStringLiteral("gone.pdf")));
        flow.setSourceHwnd(canvas);
        flow.setPreview(true);
        flow.show();
        flow.Render();
        QCOMPARE(flow.PageCount(), 2);
        delete canvas;
        QCOMPARE(flow.SourceHwnd(), nullptr);
        QCOMPARE(flow.PageCount(), 0);
        QCOMPARE(ErrorOf([&] { flow.Render(); }).Number, 91L);
        flow.repaint();
    }

    // Shadows in each direction are drawn on paper without see-through paint, which would make the
    // printing system turn the whole page into one picture; the texts stay text.
    void shadowsAreSolidOnPaper()
    {
        CanvasModel canvas;
        QStringList texts;
        for (int shadow = 1; shadow <= 4; ++shadow) {
            CanvasNode* node = canvas.Nodes().Add(300 + 3000 * (shadow - 1), 300, 2500, 900);
            node->setShadow(shadow);
            texts << QStringLiteral("Shadow%1").arg(shadow);
            node->setDescription(texts.last());
        }
        const QString pdf = dir.filePath(QStringLiteral("shadows.pdf"));
        PrnFlow flow;
        SetUp(flow, pdf);
        flow.setFitToPage(true);
        flow.setSourceHwnd(&canvas);
        flow.Render();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QRegularExpression seeThrough(QStringLiteral("/(ca|CA) 0\\."));
        QVERIFY2(!seeThrough.match(QString::fromLatin1(bytes)).hasMatch(), "a see-through fill is on the page");
        const Run text = Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const QString& t : texts)
            QVERIFY2(text.output.contains(t), qPrintable(text.output));
    }

    // Fitted to the page, the drawing keeps what reaches past the diagram's extent: the border and
    // the shadow of the rightmost node are on the paper, not cut off at the body's edge.
    void fittedDrawingKeepsItsEdges()
    {
        CanvasModel canvas;
        canvas.Nodes().Add(300, 300, 2500, 900);
        canvas.Nodes().Add(17000, 2000, 2500, 900)->setShadow(1);
        const QString pdf = dir.filePath(QStringLiteral("fitted.pdf"));
        PrnFlow flow;
        SetUp(flow, pdf);
        flow.setOri(1);
        flow.setFitToPage(true);
        flow.setSourceHwnd(&canvas);
        flow.Render();
        const QString png = dir.filePath(QStringLiteral("fitted"));
        QCOMPARE(Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png})
                     .exitCode,
                 0);
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // Rows through the node end in its grey shadow, a few pixels wide, right of its dark border;
        // cut off at the body's edge, the border would end the row with no shadow beside it.
        int shadowed = 0;
        for (int y = 0; y < page.height(); ++y) {
            int x = page.width() - 1;
            while (x > page.width() / 2 && qGray(page.pixel(x, y)) > 240)
                --x;
            int grey = 0;
            while (x > page.width() / 2 && qGray(page.pixel(x, y)) >= 100 && qGray(page.pixel(x, y)) <= 240) {
                --x;
                ++grey;
            }
            shadowed += grey >= 3 && qGray(page.pixel(x, y)) < 100;
        }
        QVERIFY2(shadowed > 10, qPrintable(QString::number(shadowed)));
    }

    // A print goes to the process's default printer, whatever the control was shown.
    void printsOnTheProfilesDefaultPrinter()
    {
        PrinterProfile& profile = PrinterProfile::instance();
        profile.setQueueSource([] { return QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}; },
                               [] { return QStringLiteral("Alpha"); });
        CanvasModel canvas;
        BuildTwoPagesWide(canvas);
        PrnFlow flow;
        QStringList devices;
        const QString pdf = dir.filePath(QStringLiteral("device.pdf"));
        flow.setPrinterFor([&](const QString& device) {
            devices << device;
            auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        flow.setSourceHwnd(&canvas);
        flow.Render();
        profile.WriteProfileString(QStringLiteral("windows"), QStringLiteral("Device"), QStringLiteral("Beta,cups,Beta"));
        flow.Render();
        QCOMPARE(devices, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        profile.setQueueSource({}, {});
    }
};

QM_TEST_MAIN(TestPrnFlow)
#include "test_prnflow.moc"
