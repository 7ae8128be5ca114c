// A node's text as every output draws it at every zoom: whole where it fits at zoom 100, and
// with no "…" where only blank lines are left out.
#include "CanvasPictures.h"
#include "CanvasView.h"
#include "FailureHelpers.h"
#include "LinkGeometry.h"
#include "NodeShapes.h"
#include "RenderMetrics.h"
#include "RenderTestKit.h"
#include "SvgWriter.h"
#include "TestMain.h"
#include "TextInk.h"
#include "ViewTestKit.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QMimeData>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QXmlStreamReader>
#include <cmath>

using namespace drawn;

namespace {

// The words of such a page, in reading order, each where it lies in the diagram.
QList<std::pair<QPointF, QString>> PrintedWords(const QString& pdf, const QRectF& area, int zoom)
{
    QProcess poppler;
    poppler.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!poppler.waitForFinished(60000) || poppler.exitCode() != 0)
        return {};
    // Word boxes in points of the page, which shows area at zoom.
    const double twipsPerPoint = 20 / (zoom / 100.0);
    QList<std::pair<QPointF, QString>> words;
    QXmlStreamReader xml(poppler.readAllStandardOutput());
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF centre((a.value("xMin").toDouble() + a.value("xMax").toDouble()) / 2,
                                 (a.value("yMin").toDouble() + a.value("yMax").toDouble()) / 2);
            words.append({area.topLeft() + centre * twipsPerPoint, xml.readElementText()});
        }
    return words;
}

// Those of the words that lie in a node, a space apart.
QString WordsIn(const QList<std::pair<QPointF, QString>>& words, const CanvasNode& n)
{
    QStringList in;
    for (const auto& [at, word] : words)
        if (n.bounds().contains(at))
            in << word;
    return in.join(QLatin1Char(' '));
}

// The runs of rows of that ink that hold some of it: one a line of text, where they do not touch.
int InkLines(const QImage& image, const QRect& ink)
{
    int lines = 0;
    bool before = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const bool inked = std::any_of(row + ink.left(), row + ink.right() + 1, Inked);
        lines += inked && !before;
        before = inked;
    }
    return lines;
}

// Where a node in an output shows less of its text than the same text does in a node three
// times as large drawn by that output (the oracle): less ink, or in fewer lines apart where its
// lines are tall enough to stay apart, beyond a little the fonts of another size or resolution
// differ by. Empty where it shows as much; else what it shows.
QString ShortOfTheLargeNode(const Output& drawn, const CanvasNode& n, const Output& oracle, const CanvasNode& large, int zoom)
{
    const QImage image = drawn.image.convertToFormat(QImage::Format_RGB32);
    const QImage largeImage = oracle.image.convertToFormat(QImage::Format_RGB32);
    const QRect ink = TextInkIn(drawn, image, n), want = TextInkIn(oracle, largeImage, large);
    const int lines = InkLines(image, ink), wanted = InkLines(largeImage, want);
    // Lines of text drawn smaller than a zoom of 75 may touch.
    if (!ink.isEmpty() && ink.width() + 1 >= 0.8 * want.width() && ink.height() + 1 >= 0.85 * want.height()
        && (zoom < 75 || lines >= wanted))
        return {};
    return QStringLiteral("ink %1 x %2 in %3 lines, in the large node %4 x %5 in %6 lines")
        .arg(ink.width()).arg(ink.height()).arg(lines).arg(want.width()).arg(want.height()).arg(wanted);
}

}

class TestNodeTextZoom : public QObject {
    Q_OBJECT
private slots:
    // Nodes sized to their texts of one, three and eight lines, in three shapes, drawn by every
    // output at zooms from 25 to 200: each shows its whole text, as the same text does in a node
    // three times as large. A printed page and an SVG picture have the same texts in both; the
    // pixels of the screen, a picture and a slide as much ink, in as many lines apart where the
    // lines are tall enough to stay apart, for a little the fonts of another size or resolution
    // differ by.
    void aNodeSizedToItsTextShowsAllOfIt_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("zoom");
        for (const char* output : {"screen", "picture", "slide", "print", "svg"})
            for (int zoom : {25, 50, 75, 100, 105, 115, 150, 160, 200})
                QTest::addRow("%s at %d %%", output, zoom) << QString::fromLatin1(output) << zoom;
    }
    void aNodeSizedToItsTextShowsAllOfIt()
    {
        QFETCH(QString, output);
        QFETCH(int, zoom);
        if (output == QLatin1String("print") && QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: scripts/install-deps test installs it");
        // The same nodes in both slices, sized to their texts in one and three times as large in
        // the other, a column for each shape and a row for each text.
        CanvasModel sized, large;
        ::Font font;
        font.setSize(10);
        const QList<int> shapes{1, 0, 2};
        const QStringList texts = SizedTexts();
        std::vector<QRectF> boxes;
        for (int shape : shapes)
            for (const QString& text : texts) {
                CanvasNode* n = textink::LongTextNode(sized, shape, QRectF(0, 0, 100, 100));
                n->setFont(font);
                n->setDescription(text);
                n->setAutoSize(3);
                boxes.push_back(AutoSizedBounds(*n));
            }
        QList<double> columns{300}, rows{300};
        for (qsizetype i = 0; i < shapes.size(); ++i)
            for (qsizetype j = 0; j < texts.size(); ++j) {
                const QSizeF cell = boxes[i * texts.size() + j].size() * 3 + QSizeF(300, 300);
                while (columns.size() <= i + 1)
                    columns << columns.last();
                while (rows.size() <= j + 1)
                    rows << rows.last();
                columns[i + 1] = std::max(columns[i + 1], columns[i] + cell.width());
                rows[j + 1] = std::max(rows[j + 1], rows[j] + cell.height());
            }
        for (qsizetype i = 0; i < shapes.size(); ++i)
            for (qsizetype j = 0; j < texts.size(); ++j) {
                CanvasNode* n = sized.nodeAt(int(i * texts.size() + j));
                const QPointF at(columns[i], rows[j]);
                n->setBounds(QRectF(at, boxes[i * texts.size() + j].size()));
                CanvasNode* l = textink::LongTextNode(large, shapes[i], QRectF(at, n->bounds().size() * 3));
                l->setFont(font);
                l->setDescription(texts[j]);
            }
        auto what = [&](int k) {
            return QStringLiteral("shape %1, %2").arg(sized.nodeAt(k)->Shape()).arg(sized.nodeAt(k)->Description().left(12));
        };
        if (output == QLatin1String("print")) {
            const QTemporaryDir dir;
            const QString one = dir.filePath(QStringLiteral("sized.pdf")), other = dir.filePath(QStringLiteral("large.pdf"));
            const auto words = PrintedWords(one, PrintAtZoom(sized, zoom, one), zoom);
            const auto largeWords = PrintedWords(other, PrintAtZoom(large, zoom, other), zoom);
            QVERIFY(!words.isEmpty());
            for (int k = 0; k < sized.nodeCount(); ++k) {
                const QString shown = WordsIn(words, *sized.nodeAt(k));
                QVERIFY2(shown == WordsIn(largeWords, *large.nodeAt(k)), qPrintable(what(k) + ": " + shown));
            }
            return;
        }
        const Output drawn = DrawnAtZoom(sized, output, zoom), oracle = DrawnAtZoom(large, output, zoom);
        QVERIFY(!drawn.image.isNull() && !oracle.image.isNull());
        if (output == QLatin1String("svg")) {
            QCOMPARE(drawn.texts, oracle.texts);
            return;
        }
        for (int k = 0; k < sized.nodeCount(); ++k) {
            const QString shortfall = ShortOfTheLargeNode(drawn, *sized.nodeAt(k), oracle, *large.nodeAt(k), zoom);
            QVERIFY2(shortfall.isEmpty(), qPrintable(what(k) + ": " + shortfall));
        }
    }

    // A text that fits its node at zoom 100 shows whole at every zoom, whether or not the node
    // follows its text: a node sized snugly to "Hello there" and then set free of it shows as much
    // of it as a node three times as large on screen, and the same text in an SVG picture drawn at
    // that zoom; so does a text that wraps into three lines at zoom 100.
    void aTextThatFitsAtZoom100ShowsWholeAtEveryZoom_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("wrapped");
        const std::pair<int, const char*> shapes[] = {{1, "rectangle"}, {0, "ellipse"}, {2, "round rectangle"}};
        for (const char* output : {"screen", "svg"})
            for (const auto& [shape, name] : shapes)
                for (int size : {8, 10, 12})
                    for (int zoom : {50, 75, 150, 200})
                        QTest::addRow("%s, %s, %d pt, at %d %%", output, name, size, zoom)
                            << QString::fromLatin1(output) << shape << size << zoom << false;
        for (const char* output : {"screen", "svg"})
            for (int zoom : {50, 75, 150, 200})
                QTest::addRow("%s, three lines wrapped, at %d %%", output, zoom) << QString::fromLatin1(output) << 1 << 10
                                                                                 << zoom << true;
    }
    void aTextThatFitsAtZoom100ShowsWholeAtEveryZoom()
    {
        QFETCH(QString, output);
        QFETCH(int, shape);
        QFETCH(int, size);
        QFETCH(int, zoom);
        QFETCH(bool, wrapped);
        const QString lines = wrapped ? QStringLiteral("Hello there,\r\nsaid the one\r\nwho came first") : QStringLiteral("Hello there");
        const QString text = QString(lines).replace(QLatin1String("\r\n"), QLatin1String(" "));
        CanvasModel snug, large;
        CanvasNode* n = textink::LongTextNode(snug, shape, QRectF(300, 300, 100, 100));
        ::Font font;
        font.setSize(size);
        n->setFont(font);
        n->setDescription(lines);
        n->setAutoSize(3);
        n->setBounds(AutoSizedBounds(*n));
        n->setAutoSize(0);
        n->setDescription(text);
        CanvasNode* l = textink::LongTextNode(large, shape, QRectF(n->bounds().topLeft(), n->bounds().size() * 3));
        l->setFont(font);
        l->setDescription(lines);
        // At zoom 100 it fits.
        QCOMPARE(SvgTexts(CanvasPictureSvg(snug)).join(QLatin1Char(' ')), text);
        const Output drawn = DrawnAtZoom(snug, output, zoom), oracle = DrawnAtZoom(large, output, zoom);
        QVERIFY(!drawn.image.isNull() && !oracle.image.isNull());
        if (output == QLatin1String("svg"))
            QCOMPARE(drawn.texts.join(QLatin1Char(' ')), text);
        else
            QVERIFY2(ShortOfTheLargeNode(drawn, *n, oracle, *l, zoom).isEmpty(),
                     qPrintable(ShortOfTheLargeNode(drawn, *n, oracle, *l, zoom)));
    }

    // A text cut short only where blank lines follow shows all its letters without an ellipsis:
    // a node sized for "Hello there" whose text then ends with a line break, a line of spaces or
    // a blank line draws as "Hello there" does set at the top, in every output; so does one still
    // sized to its text at every zoom, where the zoom's fonts may leave no room for the blank lines.
    void onlyBlankLinesCutOffShowNoEllipsis_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("autoSize");
        QTest::addColumn<int>("zoom");
        const std::pair<const char*, const char*> endings[] = {
            {"a line break", "\r\n"}, {"a lone CR", "\r"}, {"a line of spaces", "\r\n    "}, {"a blank line", "\r\n\r\n"}};
        for (const char* output : {"screen", "picture", "print", "slide", "svg"})
            for (const auto& [name, after] : endings) {
                QTest::addRow("%s, %s", output, name) << QString::fromLatin1(output) << QString::fromLatin1(after) << 0 << 100;
                for (int zoom : {25, 50, 75, 150, 200})
                    QTest::addRow("%s, %s, sized to its text, at %d %%", output, name, zoom)
                        << QString::fromLatin1(output) << QString::fromLatin1(after) << 3 << zoom;
            }
    }
    void onlyBlankLinesCutOffShowNoEllipsis()
    {
        QFETCH(QString, output);
        QFETCH(QString, after);
        QFETCH(int, autoSize);
        QFETCH(int, zoom);
        if (output == QLatin1String("print") && QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QFAIL("pdftoppm is missing: scripts/install-deps test installs it");
        auto slice = [&](CanvasModel& c, const QString& text, int alignment) {
            CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 100, 100));
            n->setDescription(QStringLiteral("Hello there"));
            n->setAutoSize(3);
            n->setBounds(AutoSizedBounds(*n));
            n->setAutoSize(autoSize);
            n->setDescription(text);
            n->setAlignment(alignment);
        };
        // Taller than its node, the text starts at the top.
        CanvasModel longer, plain;
        slice(longer, QStringLiteral("Hello there") + after, 7);
        slice(plain, QStringLiteral("Hello there"), 6);
        const Output drawn = DrawnAtZoom(longer, output, zoom);
        QVERIFY(!drawn.image.isNull());
        if (output == QLatin1String("svg"))
            QCOMPARE(drawn.texts, QStringList{QStringLiteral("Hello there")});
        QCOMPARE(drawn.image, DrawnAtZoom(plain, output, zoom).image);
    }
};

QM_TEST_MAIN(TestNodeTextZoom)
#include "test_nodetextzoom.moc"
