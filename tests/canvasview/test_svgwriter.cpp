/*
 * Checks SvgWriter as a QPainter paint device against the raster painter and an XML parser. Each
 * drawing in Cases is painted once straight into an image and once into SVG bytes, which
 * QSvgRenderer turns back into pixels; Difference then compares the two at the shared Size. Other
 * tests read the SVG with QXmlStreamReader to check that texts stay well-formed and that clips
 * land in picture units. A Recorder device counts the bytes reaching it, to show that the writer
 * streams output while drawing and that a refused write makes end() and ok() report failure.
 */
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasPictures.h"
#include "SvgWriter.h"
#include "TestMain.h"
#include "ViewTestKit.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QXmlStreamReader>

namespace {
// Shared by Raster, Svg and Rendered so the compared images line up; 160 x 120 divides by 8 into
// 20 x 15 blocks for Difference.
const QSize Size(160, 120);
using Drawing = void (*)(QPainter&);

struct Case {
    const char* name;
    Drawing draw;
};

// Yellow with dark blue squares on one diagonal, so a wrong source part, scale or place shows as
// colour blocks in the wrong spots.
QImage Checkers()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 20, Qt::darkBlue);
    p.fillRect(20, 20, 20, 20, Qt::darkBlue);
    return image;
}

// Each case exercises one painter feature; the test data is the row's index into this array.
const Case Cases[] = {
    {"rectangle filled and outlined", [](QPainter& p) {
         p.setPen(QPen(Qt::black, 3));
         p.setBrush(Qt::red);
         p.drawRect(QRectF(20, 15, 100, 70));
     }},
    {"translucent fill", [](QPainter& p) {
         p.fillRect(QRectF(10, 10, 90, 90), QColor(0, 0, 255, 96));
         p.fillRect(QRectF(50, 30, 90, 80), QColor(255, 0, 0, 160));
     }},
    {"curves under a translation", [](QPainter& p) {
         QPainterPath path;
         path.moveTo(0, 60);
         path.cubicTo(30, -20, 90, 120, 120, 20);
         path.closeSubpath();
         p.translate(20, 10);
         p.setPen(QPen(Qt::darkGreen, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.setBrush(QColor(120, 200, 120));
         p.drawPath(path);
     }},
    {"polyline, never filled", [](QPainter& p) {
         // The red brush must not show: drawPolyline leaves the shape open and unfilled, so any
         // red fill in the SVG shows up in Difference.
         p.setBrush(Qt::red);
         p.setPen(QPen(Qt::blue, 5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
         const QPointF points[] = {{10, 100}, {60, 10}, {110, 100}, {150, 20}};
         p.drawPolyline(points, 4);
     }},
    {"star, even-odd and winding", [](QPainter& p) {
         QPolygonF star;
         // Stepping i * 4π/5 takes every second corner of a pentagon, giving a self-crossing star:
         // odd-even fill leaves its centre empty and winding fill covers it, so the fill rules
         // must differ.
         for (int i = 0; i < 5; ++i)
             star << QPointF(40 + 35 * std::sin(i * 4 * M_PI / 5), 60 - 35 * std::cos(i * 4 * M_PI / 5));
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::magenta);
         p.drawPolygon(star, Qt::OddEvenFill);
         p.drawPolygon(star.translated(80, 0), Qt::WindingFill);
     }},
    {"dashes and dots", [](QPainter& p) {
         p.setPen(QPen(Qt::black, 3, Qt::DashLine, Qt::FlatCap));
         p.drawLine(QPointF(10, 20), QPointF(150, 20));
         p.setPen(QPen(Qt::black, 2, Qt::DashDotLine, Qt::FlatCap));
         p.drawLine(QPointF(10, 60), QPointF(150, 100));
     }},
    {"lines in one call", [](QPainter& p) {
         p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::SquareCap));
         const QLineF lines[] = {{10, 10, 150, 10}, {10, 30, 150, 110}, {80, 10, 80, 110}};
         p.drawLines(lines, 3);
     }},
    {"ellipse", [](QPainter& p) {
         p.setPen(QPen(Qt::darkRed, 2));
         p.setBrush(QColor(255, 200, 0));
         p.drawEllipse(QRectF(15, 20, 130, 80));
     }},
    {"texts, one turned", [](QPainter& p) {
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(18);
         font.setBold(true);
         p.setFont(font);
         p.setPen(Qt::darkBlue);
         p.drawText(QRectF(5, 5, 150, 50), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("a <b> & \"c\" d"));
         font.setBold(false);
         font.setItalic(true);
         p.setFont(font);
         p.translate(30, 70);
         p.rotate(20);
         p.drawText(QPointF(0, 0), QStringLiteral("turned"));
     }},
    {"glyphs without their text", [](QPainter& p) {
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(30);
         QTextLayout layout(QStringLiteral("glyphs"), font);
         layout.beginLayout();
         layout.createLine();
         layout.endLayout();
         p.setPen(Qt::darkGreen);
         for (const QGlyphRun& run : layout.glyphRuns())
             p.drawGlyphRun(QPointF(10, 20), run);
     }},
    {"part of a picture, scaled", [](QPainter& p) {
         p.setRenderHint(QPainter::SmoothPixmapTransform);
         // The source rectangle 10..30 x 10..40 straddles the checker edge at 20, so both colours
         // must appear, stretched to 140 x 100.
         p.drawImage(QRectF(10, 10, 140, 100), Checkers(), QRectF(10, 10, 20, 30));
     }},
    {"a fine line that keeps its width when scaled", [](QPainter& p) {
         p.scale(4, 4);
         // A width of 0 is a cosmetic pen, which stays one pixel wide after the 4x scale.
         p.setPen(QPen(Qt::black, 0));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(5, 5, 25, 20));
     }},
    {"painter opacity", [](QPainter& p) {
         p.setOpacity(0.4);
         p.fillRect(QRectF(20, 20, 120, 80), Qt::blue);
     }},
};

QImage Raster(Drawing draw)
{
    // The white background is what Difference treats as no ink.
    QImage image(Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    // Antialiasing is on for both outputs so their edges smooth alike.
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QByteArray Svg(Drawing draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SvgWriter svg(&buffer, Size);
    QPainter p(&svg);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter is ended before the bytes are returned, so whatever the writer emits on ending
    // is included.
    p.end();
    return bytes;
}

QImage Rendered(const QByteArray& svg)
{
    QImage image(Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QSvgRenderer renderer(svg);
    QPainter p(&image);
    renderer.render(&p);
    return image;
}

// The pixels with anything drawn on them, and those in blocks of 8 x 8 whose mean colours differ
// clearly. Smoothing and text hinting differ a little between the two ways of drawing, a missing,
// misplaced or wrongly painted element a lot.
std::pair<int, int> Difference(const QImage& a, const QImage& b)
{
    // A pixel counts as ink when it is non-white in either image, so a missing element still
    // counts.
    int ink = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ink += a.pixel(x, y) != qRgb(255, 255, 255) || b.pixel(x, y) != qRgb(255, 255, 255);
    // Smooth scaling by 1/8 gives each 8 x 8 block's mean colour: 20 x 15 = 300 blocks at Size.
    const QImage ma = a.scaled(a.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage mb = b.scaled(b.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differ = 0;
    for (int y = 0; y < ma.height(); ++y)
        for (int x = 0; x < ma.width(); ++x) {
            const QColor ca = ma.pixelColor(x, y), cb = mb.pixelColor(x, y);
            // A block whose channel differences sum to more than 60 counts as 64 differing pixels,
            // its whole area.
            if (std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue()) > 60)
                differ += 64;
        }
    // The differing count comes first, then the ink.
    return {differ, ink};
}

// Records what reaches it: how much in all, and the largest single write.
class Recorder : public QIODevice {
public:
    // A room of -1 sets no limit. The device opens itself write-only at once, so a writer can
    // write to it straight away.
    explicit Recorder(qint64 room = -1) : m_room(room) { open(WriteOnly); }
    qint64 total = 0, largest = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // A write that would pass the room is refused whole and leaves the totals unchanged: with
        // room 100000 and total 99990, a write of 20 returns -1.
        if (m_room >= 0 && total + size > m_room)
            return -1;
        total += size;
        largest = std::max(largest, size);
        return size;
    }

private:
    qint64 m_room;
};
}

class TestSvgWriter : public QObject {
    Q_OBJECT
private slots:
    void drawsWhatQPainterDraws_data()
    {
        QTest::addColumn<int>("drawing");
        for (int i = 0; i < int(std::size(Cases)); ++i)
            QTest::newRow(Cases[i].name) << i;
    }
    void drawsWhatQPainterDraws()
    {
        QFETCH(int, drawing);
        // The SVG must first parse as XML before its pixels are compared.
        const QByteArray svg = Svg(Cases[drawing].draw);
        QXmlStreamReader xml(svg);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        const auto [differ, ink] = Difference(Raster(Cases[drawing].draw), Rendered(svg));
        // Guards against both images being blank, which would pass the ratio trivially.
        QVERIFY(ink > 100);
        // At most 2% of the ink may lie in differing blocks: with 5000 ink pixels one block (64)
        // passes, two (128) fail.
        QVERIFY2(differ * 50 <= ink, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differ).arg(ink)));
    }

    void textsAreWellFormed()
    {
        const QByteArray svg = Svg([](QPainter& p) {
            // \x01 and \x1f cannot appear in XML and must go. <, & and quotes must be escaped, and
            // é and the CJK character kept.
            p.drawText(QPointF(10, 50), QStringLiteral("a\x01<b>&\x1f\"c\" \u00e9\u4e2d"));
        });
        QXmlStreamReader xml(svg);
        QString text;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
                text += xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(text, QStringLiteral("a<b>&\"c\" \u00e9\u4e2d"));
    }

    // A slice's picture file stays well-formed XML whatever its texts hold: what XML cannot hold
    // (U+FFFE, U+FFFF, control characters, lone surrogates) goes, markup characters are escaped,
    // characters beyond 16 bits stay; in a node's text, a link's text and a font's name alike.
    void pictureFilesParseWhateverTheTextsHold_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("kept");
        const QList<std::tuple<const char*, QString, QString>> strings = {
            {"U+FFFE", QString(QChar(0xFFFE)), QString()},
            {"U+FFFF", QString(QChar(0xFFFF)), QString()},
            {"U+0001", QString(QChar(0x0001)), QString()},
            {"a lone high surrogate", QString(QChar(0xD83D)), QString()},
            {"a lone low surrogate", QString(QChar(0xDE00)), QString()},
            {"markup", QStringLiteral("&<>\""), QStringLiteral("&<>\"")},
            {"an emoji", QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600")},
        };
        for (const char* where : {"node text", "link text", "font name"})
            for (const auto& [name, held, kept] : strings)
                QTest::addRow("%s, %s", where, name) << QString::fromLatin1(where) << held << kept;
    }
    void pictureFilesParseWhateverTheTextsHold()
    {
        QFETCH(QString, where);
        QFETCH(QString, held);
        QFETCH(QString, kept);
        // Wrapping held in x and y keeps the text non-empty when held is dropped, and shows that
        // neither neighbour was lost.
        const QString text = QStringLiteral("x") + held + QStringLiteral("y");
        CanvasModel canvas;
        // Two nodes and a link between them give the link text a place to be drawn.
        CanvasNode* from = canvas.Nodes().Add(300, 300, 3000, 900);
        CanvasNode* to = canvas.Nodes().Add(9000, 300, 3000, 900);
        from->setDescription(QStringLiteral("From"));
        to->setDescription(QStringLiteral("To"));
        CanvasLink* link = from->OutLinks().Add(to);
        if (where == QLatin1String("node text"))
            from->setDescription(text);
        else if (where == QLatin1String("link text"))
            link->setText(text);
        else {
            Font font = from->Font();
            font.Name = text;
            from->setFont(font);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slice.svg"));
        SaveCanvasImage(canvas, 0, path);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList texts, families;
        // Records the font-family attribute and the content of every text element, in document
        // order.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
                families << xml.attributes().value(QStringLiteral("font-family")).toString();
                texts << xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        const QString shown = QStringLiteral("x") + kept + QStringLiteral("y");
        // A font name shows up as an attribute, not as element text.
        if (where == QLatin1String("font name"))
            QVERIFY2(families.contains(shown), qPrintable(families.join(u'|')));
        else
            QVERIFY2(texts.join(QString()).contains(shown), qPrintable(texts.join(u'|')));

        // xmllint is optional: a second, independent parser checks the file only when it is
        // installed.
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (!xmllint.isEmpty()) {
            QProcess lint;
            lint.start(xmllint, {QStringLiteral("--noout"), path});
            QVERIFY(lint.waitForFinished(PatienceMs));
            QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0,
                     lint.readAllStandardError().constData());
        }
    }

    void aClipCutsWhatIsDrawnWithin()
    {
        const QByteArray svg = Svg([](QPainter& p) {
            p.translate(10, 0);
            p.setClipRect(QRectF(20, 20, 60, 50));
            p.drawImage(QRectF(0, 10, 140, 100), Checkers());
            p.setClipping(false);
            p.fillRect(QRectF(110, 90, 30, 20), Qt::black);
        });
        // Each element with the clip it lies in.
        QMap<QString, QString> elements;
        // Later elements with the same name overwrite earlier ones in the map.
        QVERIFY(kit::SvgElements(svg, [&](QXmlStreamReader& xml, const QString& clip) { elements[xml.name().toString()] = clip; }));
        // The rectangle is drawn after clipping is switched off, so it carries no clip.
        QCOMPARE(elements.value("rect"), QString());
        // The clip in the picture's units: translated with the painter.
        QCOMPARE(elements.value("image"), QStringLiteral("M30 20L90 20L90 70L30 70L30 20"));
    }

    void writesAsItDraws()
    {
        // No room limit, so every write succeeds and is counted.
        Recorder out;
        SvgWriter svg(&out, QSize(8000, 8000));
        QPainter p(&svg);
        p.setBrush(Qt::red);
        // 20000 rectangles in 100 columns and 200 rows fill the 8000 x 8000 picture.
        for (int i = 0; i < 20000; ++i)
            p.drawRect(QRectF(i % 100 * 80, i / 100 * 40, 60, 30));
        // Most of it is in the file before the picture is finished, in pieces of a few kilobytes.
        const qint64 drawn = out.total;
        p.end();
        // More than nine tenths of the final output must already be written before the painter
        // ends.
        QVERIFY(drawn > out.total * 9 / 10);
        // No single write may exceed 128 KiB.
        QVERIFY(out.largest <= 128 * 1024);
        QVERIFY(svg.ok());
    }

    void aRefusedWriteIsReported()
    {
        // 100000 bytes is too little for 20000 rectangles, so some write is refused.
        Recorder out(100000);
        SvgWriter svg(&out, QSize(800, 600));
        QPainter p(&svg);
        for (int i = 0; i < 20000; ++i)
            p.drawRect(QRectF(i % 100 * 8, i / 100 * 3, 6, 2));
        // The refused write surfaces as end() returning false, and afterwards as ok() being false.
        QVERIFY(!p.end());
        QVERIFY(!svg.ok());
    }
};

QM_TEST_MAIN(TestSvgWriter)
#include "test_svgwriter.moc"
