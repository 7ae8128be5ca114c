// Cutting a diagram into pages: how many across and down, the scale, the part each page shows, and
// the three parts of a header or footer.
#include "Pagination.h"
#include "TestMain.h"

// Checks Paginate and SplitBand, which cut a diagram into a grid of pages and a header or footer
// text into its three parts. Each case gives Paginate a diagram extent in twips, zooms across and
// down, a printable area with header and footer heights and a fit flag, and sometimes the drawn
// size and the canvas window. It then compares the PageGrid that comes back: the pages across and
// down, the scales, the body rectangle, the cell of diagram each page shows and each page's area.
// Each data-driven slot pairs a _data table with a body that fetches its columns by name.
class TestPagination : public QObject {
    Q_OBJECT
private slots:
    // A printable area of 10,000 x 8,000 twips with a footer band of 300: a body of 10,000 x 7,700.
    void pagesAndScale_data()
    {
        QTest::addColumn<QSizeF>("extent");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<double>("scale");
        QTest::newRow("fits") << QSizeF(5000, 4000) << 100 << false << 1 << 1 << 1.0;
        QTest::newRow("twice as wide") << QSizeF(20000, 4000) << 100 << false << 2 << 1 << 1.0;
        // At scale 1 each page holds 10,000 twips across, so 20,001 twips need ceil(20001/10000) =
        // 3 pages.
        QTest::newRow("a twip more takes a third page") << QSizeF(20001, 4000) << 100 << false << 3 << 1 << 1.0;
        QTest::newRow("3 by 2") << QSizeF(25000, 12000) << 100 << false << 3 << 2 << 1.0;
        // Zoom 200 gives scale 2, so a page shows 5,000 x 3,850 twips: 6,000 across takes 2 pages
        // and 3,000 down takes 1.
        QTest::newRow("zoom 200 prints twice as large") << QSizeF(6000, 3000) << 200 << false << 2 << 1 << 2.0;
        // A zoom of 0 is read as true size, scale 1, and not as a zero scale.
        QTest::newRow("zoom 0 prints at true size") << QSizeF(5000, 4000) << 0 << false << 1 << 1 << 1.0;
        // Fitting takes the smaller ratio, min(10000/25000, 7700/12000) = min(0.4, 0.64) = 0.4, so
        // one page holds the whole extent.
        QTest::newRow("fit to page shrinks") << QSizeF(25000, 12000) << 100 << true << 1 << 1 << 0.4;
        QTest::newRow("fit to page by the height") << QSizeF(5000, 15400) << 100 << true << 1 << 1 << 0.5;
        QTest::newRow("fit to page never enlarges") << QSizeF(5000, 4000) << 100 << true << 1 << 1 << 1.0;
        // The fitted scale does not depend on the zoom: at zoom 50 the 25,000 twips would still
        // print 12,500 wide, and fitting brings the scale to 10000/25000 = 0.4.
        QTest::newRow("fit to page at zoom 50") << QSizeF(25000, 4000) << 50 << true << 1 << 1 << 0.4;
        // An empty extent still gives one page at scale 1, never zero pages.
        QTest::newRow("empty") << QSizeF(0, 0) << 100 << false << 1 << 1 << 1.0;
        QTest::newRow("empty, fit to page") << QSizeF(0, 0) << 100 << true << 1 << 1 << 1.0;
    }
    void pagesAndScale()
    {
        QFETCH(QSizeF, extent);
        QFETCH(int, zoom);
        QFETCH(bool, fit);
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(double, scale);
        // The same zoom is used across and down, with no header and a footer of 300, so the body
        // here is always 10,000 x 7,700.
        const PageGrid g = Paginate(extent, zoom, zoom, QSizeF(10000, 8000), 0, 300, fit);
        QCOMPARE(g.across, across);
        QCOMPARE(g.down, down);
        QCOMPARE(g.count(), qint64(across) * down);
        QCOMPARE(g.scaleX, scale);
        QCOMPARE(g.scaleY, scale);
        QCOMPARE(g.body, QRectF(0, 0, 10000, 7700));
        // The cell is the body divided by the scale: at 0.4 each page shows 25,000 x 19,250 twips
        // of the diagram.
        QCOMPARE(g.cell, QSizeF(10000 / scale, 7700 / scale));
    }

    // The canvas window and how far the drawing reaches, on the same paper at zoom 100: a window
    // wider than the page shrinks the pages to hold its view, and what is drawn past the last page
    // (a rounding of the fitted zoom, a border, a shadow) is drawn that little smaller.
    void windowAndDrawing_data()
    {
        QTest::addColumn<QSizeF>("extent");
        QTest::addColumn<QSizeF>("drawn");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<double>("scale");
        QTest::newRow("window smaller than the page") << QSizeF(25000, 4000) << QSizeF() << QSizeF(5000, 4000) << false
                                                      << 3 << 1 << 1.0;
        // A window of 20,000 twips on a body 10,000 wide gives scale 0.5, so a page shows 20,000
        // twips and an extent of 30,000 takes 2 pages across.
        QTest::newRow("window twice the page's width") << QSizeF(30000, 4000) << QSizeF() << QSizeF(20000, 5000)
                                                       << false << 2 << 1 << 0.5;
        QTest::newRow("window taller than the page") << QSizeF(30000, 4000) << QSizeF() << QSizeF(10000, 15400)
                                                     << false << 2 << 1 << 0.5;
        // 20,050 twips is just over two pages of 10,000. Instead of a third page, the scale drops
        // to 20000/20050, so the cell is 10,025 wide and two pages hold it.
        QTest::newRow("within the zoom's rounding of a page") << QSizeF(20050, 4000) << QSizeF() << QSizeF(10000, 7700)
                                                             << false << 2 << 1 << 20000.0 / 20050;
        // Here the drawn width of 20,060 decides, not the extent: a scale of 20000/20060 keeps the
        // print at two pages.
        QTest::newRow("a shadow past the last page") << QSizeF(20000, 4000) << QSizeF(20060, 4060) << QSizeF() << false
                                                     << 2 << 1 << 20000.0 / 20060;
        QTest::newRow("fit to page takes the shadow") << QSizeF(25000, 12000) << QSizeF(25100, 12000) << QSizeF()
                                                      << true << 1 << 1 << 10000.0 / 25100;
        QTest::newRow("fit to page, window or not") << QSizeF(5000, 4000) << QSizeF() << QSizeF(20000, 5000) << true
                                                    << 1 << 1 << 1.0;
    }
    void windowAndDrawing()
    {
        QFETCH(QSizeF, extent);
        QFETCH(QSizeF, drawn);
        QFETCH(QSizeF, window);
        QFETCH(bool, fit);
        QFETCH(double, scale);
        const PageGrid g = Paginate(extent, 100, 100, QSizeF(10000, 8000), 0, 300, fit, drawn, window);
        QTEST(g.across, "across");
        QTEST(g.down, "down");
        QCOMPARE(g.scaleX, scale);
        QCOMPARE(g.scaleY, scale);
        QCOMPARE(g.cell, QSizeF(10000 / scale, 7700 / scale));
    }

    // Pages count across, then down; the body sits between the header and the footer.
    void eachPageShowsItsPart()
    {
        // A header of 500 and a footer of 300 leave a body 7,200 high that starts at y = 500. An
        // extent of 25,000 across makes 3 pages, and 12,000 down makes 2.
        const PageGrid g = Paginate(QSizeF(25000, 12000), 100, 100, QSizeF(10000, 8000), 500, 300, false);
        QCOMPARE(g.body, QRectF(0, 500, 10000, 7200));
        QCOMPARE(g.down, 2);
        QCOMPARE(g.pageArea(1), QRectF(0, 0, 10000, 7200));
        QCOMPARE(g.pageArea(3), QRectF(20000, 0, 10000, 7200));
        // pageArea counts from 1, across and then down. Page 5 is index 4: column 4 mod 3 = 1 and
        // row 1, so its area starts at (10000, 7200).
        QCOMPARE(g.pageArea(5), QRectF(10000, 7200, 10000, 7200));
    }

    // Zooms that differ across and down scale each direction by its own.
    void zoomsAcrossAndDownApartFromEachOther()
    {
        // Zoom 200 across halves the cell's width to 5,000, while zoom 100 down keeps its height
        // at 8,000 (there are no bands). An extent of 6,000 x 6,000 therefore gives 2 x 1 pages.
        const PageGrid g = Paginate(QSizeF(6000, 6000), 200, 100, QSizeF(10000, 8000), 0, 0, false);
        QCOMPARE(g.across, 2);
        QCOMPARE(g.down, 1);
        QCOMPARE(g.cell, QSizeF(5000, 8000));
    }

    void bandParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("right");
        QTest::newRow("empty") << "" << 1 << "" << "" << "";
        QTest::newRow("page number in the middle") << "|<PAGE>|" << 7 << "" << "7" << "";
        QTest::newRow("three parts") << "L|<PAGE>|R" << 2 << "L" << "2" << "R";
        QTest::newRow("no bar: all left") << "Plain text" << 1 << "Plain text" << "" << "";
        QTest::newRow("one bar: left and centre") << "a|b" << 1 << "a" << "b" << "";
        // Only the first two bars split the text: the left part is before the first bar, the
        // centre is between the first and second, and the right part keeps everything after the
        // second, bars included.
        QTest::newRow("later bars belong to the right part") << "a|b|c|d" << 1 << "a" << "b" << "c|d";
        QTest::newRow("every <PAGE> is replaced") << "<PAGE> of <PAGE>||p<PAGE>" << 3 << "3 of 3" << "" << "p3";
        // The marker is matched case-sensitively, so a lower-case marker stays as written.
        QTest::newRow("the marker is written in capitals") << "<page>" << 3 << "<page>" << "" << "";
    }
    void bandParts()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        const BandParts parts = SplitBand(text, page);
        QTEST(parts.left, "left");
        QTEST(parts.centre, "centre");
        QTEST(parts.right, "right");
    }
};

QM_TEST_MAIN(TestPagination)
#include "test_pagination.moc"
