// Long texts: lines far wider than what is painted, long lines measured and drawn in parts, and
// long texts written from the right.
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
#include <map>
#include <memory>

using namespace drawn;

namespace {

// Words over and over, to at least length characters.
QString Repeated(const QString& words, qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += words;
    return text;
}

// These two run over every pixel of many pictures in each case: kept to plain loops over rows and
// outside the sanitizers' checks, which would take most of the test's time and find nothing there.
#define QM_PLAIN_LOOPS __attribute__((no_sanitize("address", "undefined")))

// Where an image (32-bit) has text ink, and where it has ink within a pixel.
struct InkMap {
    int width = 0, height = 0;
    std::vector<uchar> ink, near;
    QM_PLAIN_LOOPS explicit InkMap(const QImage& image) : width(image.width()), height(image.height())
    {
        const size_t size = size_t(width) * size_t(height);
        ink.assign(size, 0);
        near.assign(size, 0);
        if (size == 0)
            return;
        std::vector<uchar> across(size, 0);
        for (int y = 0; y < height; ++y) {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* in = ink.data() + size_t(y) * width;
            uchar* row = across.data() + size_t(y) * width;
            for (int x = 0; x < width; ++x) // textink::IsTextInk, inline
                in[x] = qBlue(pixels[x]) > 180 && qRed(pixels[x]) < 90 && qGreen(pixels[x]) < 90;
            for (int x = 0; x < width; ++x)
                if (in[x]) {
                    row[x] = 1;
                    if (x > 0)
                        row[x - 1] = 1;
                    if (x + 1 < width)
                        row[x + 1] = 1;
                }
        }
        for (int y = 0; y < height; ++y) {
            const uchar* row = across.data() + size_t(y) * width;
            for (int to = std::max(0, y - 1); to <= std::min(height - 1, y + 1); ++to) {
                uchar* out = near.data() + size_t(to) * width;
                for (int x = 0; x < width; ++x)
                    out[x] |= row[x];
            }
        }
    }
};

// Text ink of one image with none of the other's within a pixel, counted in both (of one size).
QM_PLAIN_LOOPS int InkApart(const InkMap& a, const InkMap& b)
{
    const uchar *inkA = a.ink.data(), *inkB = b.ink.data(), *nearA = a.near.data(), *nearB = b.near.data();
    int apart = 0;
    for (size_t i = 0, n = a.ink.size(); i < n; ++i)
        apart += (inkA[i] & (nearB[i] ^ 1)) + (inkB[i] & (nearA[i] ^ 1));
    return apart;
}

}

class TestLongText : public QObject {
    Q_OBJECT
private slots:
    // A node's text of two million characters without a space draws at once in every output, as
    // its first few thousand characters do: as much of its beginning as the node shows, beside a
    // picture set just before it too.
    void aLongTextWithoutSpacesDrawsItsBeginning_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("picture");
        for (const char* output : {"screen", "picture", "print", "slide"})
            for (bool picture : {false, true})
                QTest::addRow("%s%s", output, picture ? ", a picture before the text" : "") << QString::fromLatin1(output)
                                                                                         << picture;
    }
    void aLongTextWithoutSpacesDrawsItsBeginning()
    {
        QFETCH(QString, output);
        QFETCH(bool, picture);
        QString text;
        const QString letters = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789");
        text.reserve(2'000'000);
        while (text.size() < 2'000'000)
            text += letters;
        CanvasModel whole, start;
        for (auto [c, description] : {std::pair(&whole, text), std::pair(&start, text.left(5000))}) {
            CanvasNode* n = textink::LongTextNode(*c, 1);
            n->setDescription(description);
            if (picture) {
                n->setPicture(SolidPicture(QSize(30, 20), Red));
                n->setPicturePos(9);
            }
        }
        const QImage drawn = DrawnAtZoom(whole, output, 100).image;
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, DrawnAtZoom(start, output, 100).image);
        QVERIFY(textink::TextBands(drawn).size() >= 3);
        if (output == QLatin1String("picture")) {
            const QStringList lines = SvgTexts(CanvasPictureSvg(whole));
            QVERIFY(lines.size() >= 3 && lines.last().endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(lines.join(QString()).chopped(1)));
        }
    }

    // A line far wider than what a paint draws is drawn as far as that reaches, where it lies: a
    // part of a view over a line of 20,000 characters (centred in a node sized to it, or set from
    // the left in a node 1e9 twips wide) shows the pixels it shows where the whole line is drawn, and
    // an SVG picture of that part holds the characters that part shows, not the whole line's.
    void aLineFarWiderThanThePaintIsDrawnAsFarAsThePaint_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("where"); // the part's middle, as a fraction of the line
        for (int zoom : {100, 50}) {
            for (double where : {0.0, 0.5, 1.0})
                QTest::addRow("sized to it, centred, at %d %%, %g of the way", zoom, where)
                    << QStringLiteral("sized") << 7 << zoom << where;
            for (double where : {0.0, 0.4})
                QTest::addRow("1e9 twips wide, from the left, at %d %%, %g of the way", zoom, where)
                    << QStringLiteral("wide") << 6 << zoom << where;
        }
    }
    void aLineFarWiderThanThePaintIsDrawnAsFarAsThePaint()
    {
        QFETCH(QString, node);
        QFETCH(int, alignment);
        QFETCH(int, zoom);
        QFETCH(double, where);
        const QString line = Repeated(QStringLiteral("Words of a line "), 20000);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 1e9, 900));
        n->setDescription(line);
        n->setAlignment(alignment);
        if (node == QLatin1String("sized")) {
            n->setAutoSize(3);
            n->setBounds(AutoSizedBounds(*n));
            n->setAutoSize(0);
        }
        const CanvasIndex index(c);
        const CanvasMapping map = CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom);
        // Where the line lies across, as the device's font measures it.
        const QRectF box = map.toDevice(n->bounds());
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        QFont font;
        QVERIFY(DeviceFont(n->Font(), map.sy, &device, true, font));
        const double lineWidth = QFontMetricsF(font, &device).horizontalAdvance(line.trimmed());
        const double lineLeft = alignment == 6 ? box.left() + NodeTextPaddingPx * zoom / 100.0 + 1 : box.center().x() - lineWidth / 2;
        const QRectF part(std::round(lineLeft + where * lineWidth) - 200, 0, 400, std::ceil(box.bottom()) + 20);
        auto draw = [&](const QRectF& area) {
            QImage image(part.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.translate(-part.topLeft());
            p.setClipRect(part);
            CanvasRenderer(c, index).paint(p, map, area, RenderOptions());
            return image;
        };
        // The whole line drawn, cut to the part by the painter's clip.
        const QImage whole = draw(QRectF(part.left() - 1e7, 0, 2e7, part.height()));
        QVERIFY(textink::TextBands(whole).size() == 1);
        QCOMPARE(draw(part), whole);
        const qsizetype shown = SvgTextsOfPart(c, map, part).join(QString()).size();
        QVERIFY2(shown > 0 && shown < 400, qPrintable(QString::number(shown)));
    }

    // A line of 30,000 characters in a node sized to its text is fitted again, after a letter
    // typed into it, by laying out only the part of it around that letter (a thousand characters
    // or two), and grows by about that letter.
    void aLongLineIsFittedAgainOnlyWhereItChanged_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<double>("where"); // where the letter goes, as a fraction of the line
        const QString words[] = {QStringLiteral("Words of a line "), QStringLiteral("Abcdefghijklmnopqrstuvwxyz"),
                                 QStringLiteral("\u05de\u05d9\u05dc\u05d9\u05dd (\u05e9\u05dc) \u05e9\u05d5\u05e8\u05d4 ")};
        const char* names[] = {"in words", "without spaces", "written from the right"};
        for (int i = 0; i < 3; ++i)
            for (double where : {0.0, 0.5, 1.0})
                QTest::addRow("%s, typed %g of the way", names[i], where) << words[i] << where;
    }
    void aLongLineIsFittedAgainOnlyWhereItChanged()
    {
        QFETCH(QString, words);
        QFETCH(double, where);
        QString line = Repeated(words, 30000);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 1e9, 900));
        n->setAutoSize(3);
        n->setDescription(line);
        const QRectF fitted = AutoSizedBounds(*n);
        line.insert(qsizetype(where * line.size()), QLatin1Char('m'));
        n->setDescription(line);
        const qint64 before = LongLineCharactersMeasured();
        const QRectF refitted = AutoSizedBounds(*n);
        const qint64 measured = LongLineCharactersMeasured() - before;
        QVERIFY2(measured > 0 && measured <= 3000, qPrintable(QString::number(measured)));
        QCOMPARE(refitted.height(), fitted.height());
        QVERIFY2(refitted.width() > fitted.width() && refitted.width() < fitted.width() + 30 * 15,
                 qPrintable(QStringLiteral("%1 after %2").arg(refitted.width()).arg(fitted.width())));
    }

    // A line of 30,000 characters measured in parts for its node shows whole in it, as one
    // layout of the line draws it, at every zoom: set to the right, the last of its letters show
    // at the node's end, inside its border, with no "…" for letters left out.
    void aLongLineFittedInPartsShowsWhole_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("after"); // lines and spaces after the long line
        QTest::addColumn<int>("zoom");
        for (int zoom : {50, 100, 200}) {
            QTest::addRow("in words at %d %%", zoom) << QStringLiteral("Words of a line ") << QString() << zoom;
            QTest::addRow("without spaces at %d %%", zoom) << QStringLiteral("Abcdefghijklmnopqrstuvwxyz") << QString() << zoom;
            QTest::addRow("a short line and spaces after it at %d %%", zoom)
                << QStringLiteral("Office fifty waffles ") << QStringLiteral("   \r\nshort\r\n  ") << zoom;
        }
    }
    void aLongLineFittedInPartsShowsWhole()
    {
        QFETCH(QString, words);
        QFETCH(QString, after);
        QFETCH(int, zoom);
        const QString line = Repeated(words, 30000).trimmed() + QStringLiteral("Ending");
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 1e9, 900));
        n->setDescription(line + after);
        n->setAlignment(4); // to the right, in the middle
        n->setAutoSize(3);
        n->setBounds(AutoSizedBounds(*n));
        const CanvasIndex index(c);
        const CanvasMapping map = CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom);
        const QRectF box = map.toDevice(n->bounds());
        // The node's right end, and a little beyond.
        const QRectF part(std::floor(box.right()) - 300, 0, 320, std::ceil(box.bottom()) + 10);
        QImage image(part.size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.translate(-part.topLeft());
            CanvasRenderer(c, index).paint(p, map, part, RenderOptions());
        }
        // Its letters end inside the border.
        const int middle = int(box.center().y());
        int border = image.width() - 1, ink = -1;
        while (border > 0 && qRed(image.pixel(border, middle)) > 60)
            --border;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (textink::IsTextInk(image.pixel(x, y)))
                    ink = std::max(ink, x);
        QVERIFY2(ink > border - 40 && ink < border, qPrintable(QStringLiteral("ink to %1, border at %2").arg(ink).arg(border)));
        const QString shown = SvgTextsOfPart(c, map, part).join(QString());
        QVERIFY2(shown.contains(QStringLiteral("Ending")) && !shown.contains(QChar(0x2026)), qPrintable(shown.right(40)));
    }

    // A node sized to a text with a line of 50,000 characters lays out only what a paint shows of
    // it, at zoom 100 and at others: the parts of the line it meets, not the whole line. They draw
    // the text as one layout of all of it does, each letter within a pixel of where that layout
    // places it, aligned as the text is.
    void aLongLineOfANodeSizedToItIsLaidOutAsFarAsThePaint_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("where"); // the part's middle, as a fraction of the long line
        const std::tuple<int, Qt::Alignment, const char*> alignments[] = {
            {1, Qt::AlignLeft, "from the left"}, {7, Qt::AlignHCenter, "centred"}, {4, Qt::AlignRight, "to the right"}};
        for (const auto& [alignment, horizontal, name] : alignments)
            for (int zoom : {100, 150})
                for (double where : {0.0, 0.5, 1.0})
                    QTest::addRow("%s at %d %%, %g of the way", name, zoom, where)
                        << alignment << int(horizontal) << zoom << where;
    }
    void aLongLineOfANodeSizedToItIsLaidOutAsFarAsThePaint()
    {
        QFETCH(int, alignment);
        QFETCH(int, horizontal);
        QFETCH(int, zoom);
        QFETCH(double, where);
        const QString text = QStringLiteral("A short line\r\n") + Repeated(QStringLiteral("Words of a line "), 50000).trimmed()
                             + QStringLiteral("\r\nEnd");
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 1000, 900));
        n->setDescription(text);
        n->setAlignment(alignment);
        n->setAutoSize(3);
        n->setBounds(AutoSizedBounds(*n));
        // The text as one layout lays it out at zoom 100, each line aligned across the widest: one
        // for each alignment, which every zoom and part of it is measured by.
        struct Whole {
            Whole(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {}
            QTextLayout layout;
            double height = 0, width = 0, shift = 0;
        };
        static std::map<int, std::unique_ptr<Whole>> layouts;
        std::unique_ptr<Whole>& made = layouts[horizontal];
        QImage screen(1, 1, QImage::Format_RGB32);
        if (!made) {
            QFont font;
            QVERIFY(DeviceFont(n->Font(), 1 / 15.0, &screen, true, font));
            made = std::make_unique<Whole>(QString(text).replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator)), font, &screen);
            QTextLayout& layout = made->layout;
            QTextOption option{Qt::Alignment(horizontal)};
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(0);
                made->height += l.lineNumber() > 0 ? l.leading() : 0;
                l.setPosition(QPointF(0, made->height));
                made->height += l.height();
                made->width = std::max(made->width, l.naturalTextWidth());
                made->shift = std::max(made->shift, -l.naturalTextRect().left());
            }
            layout.endLayout();
        }
        const QTextLayout& whole = made->layout;
        const double height = made->height, width = made->width, shift = made->shift;
        QCOMPARE(whole.lineCount(), 3);
        const QTextLine longLine = whole.lineAt(1);
        // A part of the view 8,000 pixels of zoom 100 wide, over the node sized to the text.
        const double k = zoom / 100.0;
        const CanvasMapping map = CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom);
        const QRectF box = map.toDevice(n->bounds());
        const QPointF textAt(box.center().x() - width * k / 2, box.center().y() - height * k / 2);
        const double x = textAt.x() + (shift + longLine.naturalTextRect().left() + where * longLine.naturalTextWidth()) * k;
        const QRectF part(std::round(x) - 4000 * k, std::floor(box.top()) - 10, 8000 * k, std::ceil(box.height()) + 20);
        QImage drawn(part.size().toSize(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        const qint64 before = CharactersLaidOutToDraw();
        {
            const CanvasIndex index(c);
            QPainter p(&drawn);
            p.translate(-part.topLeft());
            CanvasRenderer(c, index).paint(p, map, part, RenderOptions());
        }
        const qint64 laidOut = CharactersLaidOutToDraw() - before;
        QVERIFY2(laidOut > 0 && laidOut <= 4000, qPrintable(QString::number(laidOut)));
        // The whole layout's letters around the part, drawn on the node's fill where it lies, give
        // or take a few pixels: placed where they come nearest those drawn at the part's middle.
        const double from = (part.left() - textAt.x()) / k - shift - 100, to = (part.right() - textAt.x()) / k - shift + 100;
        const int start = longLine.xToCursor(from), end = longLine.xToCursor(to);
        const QList<QGlyphRun> runs = longLine.glyphRuns(start, end - start);
        auto reference = [&](const QRectF& area, const QPointF& offset) {
            QImage image(area.size().toSize(), QImage::Format_RGB32);
            image.fill(QColor(255, 255, 0));
            QPainter p(&image);
            p.setPen(QColor(0, 0, 255));
            p.translate(textAt + offset - area.topLeft());
            p.scale(k, k);
            for (int i : {0, 2})
                whole.lineAt(i).draw(&p, QPointF(shift, 0));
            for (const QGlyphRun& run : runs)
                p.drawGlyphRun(QPointF(shift, 0), run);
            return image;
        };
        const QRect middle(drawn.width() / 2 - 150, 0, 300, drawn.height());
        const InkMap drawnMiddle(drawn.copy(middle));
        // Found a pixel apart within three, then a quarter of a pixel across and a half down.
        QPointF best;
        int fewest = std::numeric_limits<int>::max();
        auto tryOffsets = [&](double across, double stepX, double down, double stepY) {
            const QPointF around = best;
            for (double dy = around.y() - down; dy <= around.y() + down + 1e-9; dy += stepY)
                for (double dx = around.x() - across; dx <= around.x() + across + 1e-9; dx += stepX)
                    if (const int apart = InkApart(drawnMiddle, InkMap(reference(QRectF(middle).translated(part.topLeft()), QPointF(dx, dy))));
                        apart < fewest) {
                        fewest = apart;
                        best = QPointF(dx, dy);
                    }
        };
        tryOffsets(3, 1, 3, 1);
        tryOffsets(0.75, 0.25, 0.5, 0.5);
        const QImage wanted = reference(part, best);
        const int ink = std::count_if(reinterpret_cast<const QRgb*>(wanted.constBits()),
                                      reinterpret_cast<const QRgb*>(wanted.constBits()) + wanted.width() * wanted.height(), textink::IsTextInk);
        const int apart = InkApart(InkMap(drawn), InkMap(wanted));
        QVERIFY2(ink > 1000 && apart <= ink / 200,
                 qPrintable(QStringLiteral("%1 of %2 ink pixels apart, offset %3, %4").arg(apart).arg(ink).arg(best.x()).arg(best.y())));
    }

    // A long text written from the right draws the lines that one layout of the whole text makes:
    // its bracketed words (Hebrew, Latin or numbers) keep their order within the text wherever a
    // piece of the layout starts, also in a last line cut short. So does a text written from the
    // left, whose pieces start after a line break without the line before them.
    void aTextWrittenFromTheRightKeepsItsLinesWhereAPieceStarts_data()
    {
        QTest::addColumn<QString>("bracketed");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("latin");
        const std::pair<const char*, const char*> words[] = {
            {"a Hebrew word", "(\u05de\u05d9\u05dc\u05d4)"}, {"a Latin word", "(word)"}, {"a number", "(42)"}};
        for (const auto& [name, word] : words)
            for (const auto& [alignment, side] : {std::pair(0, "from the left"), std::pair(3, "from the right")})
                for (bool cut : {false, true})
                    QTest::addRow("%s, %s%s", name, side, cut ? ", cut short" : "")
                        << QString::fromUtf8(word) << alignment << cut << false;
        for (const auto& [alignment, side] : {std::pair(0, "from the left"), std::pair(3, "from the right")})
            for (bool cut : {false, true})
                QTest::addRow("a text written from the left, set %s%s", side, cut ? ", cut short" : "")
                    << QStringLiteral("(word)") << alignment << cut << true;
    }
    void aTextWrittenFromTheRightKeepsItsLinesWhereAPieceStarts()
    {
        QFETCH(QString, bracketed);
        QFETCH(int, alignment);
        QFETCH(bool, cut);
        QFETCH(bool, latin);
        const QStringList words = latin ? QStringList{QStringLiteral("peace"), QStringLiteral("world"), QStringLiteral("text"),
                                                      QStringLiteral("long")}
                                        : QStringList{QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), QStringLiteral("\u05e2\u05d5\u05dc\u05dd"),
                                                      QStringLiteral("\u05d8\u05e7\u05e1\u05d8"), QStringLiteral("\u05d0\u05e8\u05d5\u05da")};
        QString text;
        for (int i = 0; i < 2400; ++i)
            text += (i % 5 == 4 ? bracketed : words[(i * 7) % 4]) + QLatin1Char(' ');
        // Only the text, in a room 292 pixels wide from (24, 24): the node's 300 less its padding.
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 4500, cut ? 22500 : 120000));
        n->setTransparent(true);
        n->setDrawStyle(5);
        n->setDescription(text);
        n->setAlignment(alignment);
        const QSize size(340, int(n->bounds().bottom() / 15) + 20);
        auto drawnBy = [&](const std::function<void(QPainter&)>& draw) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            draw(p);
            return image;
        };
        const QImage drawn = drawnBy([&](QPainter& p) {
            const CanvasIndex index(c);
            CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), QRectF(QPointF(0, 0), size),
                                           RenderOptions());
        });
        // The whole text laid out at once in that room, as many of its lines as the node shows
        // whole; compared as far as the lines before its 4,000th character, beyond which one
        // layout cuts its runs of a kind in parts of its own.
        int compared = size.height();
        const QImage whole = drawnBy([&](QPainter& p) {
            QFont font;
            QVERIFY(DeviceFont(n->Font(), 1 / 15.0, p.device(), true, font));
            QTextLayout layout(text, font, p.device());
            layout.setTextOption(QTextOption(alignment == 0 ? Qt::AlignLeft : Qt::AlignRight));
            const double room = n->bounds().height() / 15 - 8;
            p.setPen(Blue);
            double y = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(292);
                if (line.lineNumber() > 0)
                    y += line.leading();
                line.setPosition(QPointF(0, y));
                y += line.height();
                if (line.naturalTextRect().bottom() > room + 0.5)
                    break;
                line.draw(&p, QPointF(24, 24));
            }
            layout.endLayout();
            if (const QTextLine beyond = layout.lineForTextPosition(4000); beyond.isValid())
                compared = int(beyond.y()) + 24;
        });
        const auto lines = textink::TextBands(whole.copy(0, 0, size.width(), compared));
        QVERIFY(lines.size() > 60);
        if (cut) {
            // The last line ends in "…" where the words go on: the lines above it are the same.
            QCOMPARE(textink::TextBands(drawn).size(), lines.size());
            compared = lines.last().first - 1;
        }
        QCOMPARE(drawn.copy(0, 0, size.width(), compared), whole.copy(0, 0, size.width(), compared));
    }
};

QM_TEST_MAIN(TestLongText)
#include "test_longtext.moc"
