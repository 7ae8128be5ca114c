#include "CanvasPictures.h"
#include "CanvasView.h"
#include "FailureHelpers.h"
#include "LinkGeometry.h"
#include "NodeShapes.h"
#include "RenderMetrics.h"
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

namespace {
const QColor Red(255, 0, 0), Green(0, 160, 0), Blue(0, 0, 255), White(255, 255, 255);

// The outline of a shape drawn in black on white, for comparing two figures.
QImage Figure(int shape, int orientation, const QRectF& box)
{
    QImage image(int(box.right()) + 2, int(box.bottom()) + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillPath(MakeNodeShape(shape, orientation, box).outline, Qt::black);
    return image;
}

// The middle of the dark pixels of an area, as fractions of it.
QPointF InkCentre(const QImage& image, const QRect& area, const QColor& ink)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (kit::Near(image.pixelColor(x, y), ink, 200)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0)
        return {-1, -1};
    return {(sx / n - area.left()) / area.width(), (sy / n - area.top()) / area.height()};
}

// The canvas as an output draws it: the view on screen, a picture file, or an SVG file drawn
// back.
QImage Drawn(CanvasModel& c, const QString& output)
{
    if (output == QLatin1String("view")) {
        CanvasView view(&c);
        view.resize(400, 300);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return {};
        return view.viewport()->grab().toImage();
    }
    if (output == QLatin1String("picture"))
        return CanvasPictureImage(c);
    QSvgRenderer svg(CanvasPictureSvg(c));
    QImage drawn(svg.viewBox().size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    QPainter p(&drawn);
    svg.render(&p);
    return drawn;
}

// The slice drawn at a zoom by each output that draws one, as it draws: the view on screen, a
// picture file, a printed page (a PDF file at a printer's resolution, drawn back by poppler at
// twice the screen's), a slide's picture (the slice's picture area in pixels of its own, a little
// taller than wide) and an SVG picture (drawn back). With where a point of the diagram lands on it.
struct Output {
    QImage image;
    QStringList texts;     // the texts an SVG picture holds, in order
    QPointF origin;        // twips at the image's corner
    double sx = 0, sy = 0; // pixels of the image a twip
    QRectF toImage(const QRectF& twips) const
    {
        return QRectF((twips.left() - origin.x()) * sx, (twips.top() - origin.y()) * sy, twips.width() * sx,
                      twips.height() * sy);
    }
};

QStringList SvgTexts(const QByteArray& svg);

// The slice printed at a zoom into a PDF file, as the print control draws a page: the printer's
// resolution, every detail. The part of the diagram the page shows.
QRectF PrintAtZoom(CanvasModel& c, int zoom, const QString& pdf)
{
    const double k = zoom / 100.0;
    const QRectF area = CanvasPictureArea(c);
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF());
    writer.setPageSize(QPageSize(area.size() / 20 * k, QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter p(&writer);
    CanvasMapping map;
    map.origin = area.topLeft();
    map.sx = map.sy = k * 1200 / 1440;
    const CanvasIndex index(c);
    CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), area.size() * map.sx), RenderOptions());
    return area;
}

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

Output DrawnAtZoom(CanvasModel& c, const QString& output, int zoom)
{
    const double k = zoom / 100.0;
    Output out;
    if (output == QLatin1String("screen")) {
        c.setxZoom(zoom);
        c.setyZoom(zoom);
        CanvasView view(&c);
        // Large enough for the whole slice.
        const QPointF corner = CanvasPictureArea(c).bottomRight() * k / 15;
        view.resize(std::max(1400, int(corner.x()) + 40), std::max(1000, int(corner.y()) + 40));
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return {};
        view.setScrollX(0);
        view.setScrollY(0);
        out.image = view.viewport()->grab().toImage();
        out.sx = out.sy = k / 15;
        return out;
    }
    const QRectF area = CanvasPictureArea(c);
    out.origin = area.topLeft();
    if (output == QLatin1String("print")) {
        const QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf")), png = dir.filePath(QStringLiteral("page"));
        PrintAtZoom(c, zoom, pdf);
        QProcess poppler;
        poppler.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, png});
        if (!poppler.waitForFinished(60000) || poppler.exitCode() != 0)
            return {};
        out.image = QImage(png + QStringLiteral(".png"));
        out.sx = out.sy = k * 192 / 1440;
        return out;
    }
    const QSize pixels(int(std::lround(area.width() / 15 * k)), int(std::lround(area.height() / 15 * k)) + 1);
    out.sx = pixels.width() / area.width();
    out.sy = pixels.height() / area.height();
    if (output == QLatin1String("picture")) {
        out.image = CanvasPictureImage(c, pixels);
        return out;
    }
    const CanvasIndex index(c);
    CanvasMapping map;
    map.origin = area.topLeft();
    map.sx = out.sx;
    map.sy = out.sy;
    if (output == QLatin1String("svg")) {
        // An SVG picture of the slice at that size, drawn back.
        QByteArray bytes;
        QBuffer file(&bytes);
        file.open(QIODevice::WriteOnly);
        {
            SvgWriter svg(&file, pixels);
            QPainter p(&svg);
            CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), pixels), RenderOptions());
        }
        out.texts = SvgTexts(bytes);
        QSvgRenderer svg(bytes);
        out.image = QImage(pixels, QImage::Format_RGB32);
        out.image.fill(Qt::white);
        QPainter p(&out.image);
        svg.render(&p);
        return out;
    }
    // As a slide's picture is drawn.
    out.image = QImage(pixels, QImage::Format_RGB32);
    out.image.fill(Qt::white);
    QPainter p(&out.image);
    CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), pixels), RenderOptions());
    return out;
}

// Texts of one, three and eight lines.
QStringList SizedTexts()
{
    return {QStringLiteral("Start the journey"), QStringLiteral("Carry on\r\nwith three\r\nshort lines"),
            QStringLiteral("One\r\nTwo of them\r\nThree\r\nFour and more\r\nFive\r\nSix of the lines\r\nSeven\r\nThe eighth and last")};
}

// Whether a pixel is far from the yellow fill of a node whose text runs on (textink::LongTextNode).
bool Inked(QRgb p)
{
    return 255 - qRed(p) + 255 - qGreen(p) + qBlue(p) > 80;
}

// Where the text of such a node has ink in an output (image, as 32-bit RGB): the pixels inside
// its shape's text area far from the fill's colour.
QRect TextInkIn(const Output& out, const QImage& image, const CanvasNode& n)
{
    const int border = int(std::ceil(std::max(1.0, out.sx * 15))) + 1;
    const QRectF textBox = MakeNodeShape(n.Shape(), n.ShapeOrientation(), n.bounds()).textBox;
    const QRect inside = out.toImage(textBox).toAlignedRect().adjusted(border, border, -border, -border) & image.rect();
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Inked(row[x]))
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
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

// The texts an SVG picture writes, in order.
QStringList SvgTexts(const QByteArray& svg)
{
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    return texts;
}

// An SVG picture of part of a slice (device units).
QByteArray SvgOfPart(const CanvasModel& c, const CanvasMapping& map, const QRectF& part)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        SvgWriter svg(&file, part.size().toSize());
        QPainter p(&svg);
        p.translate(-part.topLeft());
        const CanvasIndex index(c);
        CanvasRenderer(c, index).paint(p, map, part, RenderOptions());
    }
    return file.data();
}

// The texts an SVG picture of part of a slice (device units) writes, in order.
QStringList SvgTextsOfPart(const CanvasModel& c, const CanvasMapping& map, const QRectF& part)
{
    return SvgTexts(SvgOfPart(c, map, part));
}

// A line of text an SVG picture writes: where it starts, and how much of its height (from the
// top of its font to the bottom) the clip it lies in leaves, as far as its bounds tell.
struct SvgLine {
    QString text;
    double x = 0, baseline = 0, shownHeight = 0;
};

QList<SvgLine> SvgLines(const QByteArray& svg)
{
    QList<SvgLine> lines;
    kit::SvgElements(svg, [&](QXmlStreamReader& xml, const QString& clip) {
        if (xml.name() != QLatin1String("text"))
            return;
        const QXmlStreamAttributes a = xml.attributes();
        SvgLine line;
        line.x = a.value("x").toDouble();
        line.baseline = a.value("y").toDouble();
        QFont font(a.value("font-family").toString());
        font.setPixelSize(qRound(a.value("font-size").toDouble()));
        const QFontMetricsF metrics(font);
        double top = line.baseline - metrics.ascent(), bottom = line.baseline + metrics.descent();
        if (!clip.isEmpty()) {
            // The points of the clip's outline, curves' control points too.
            static const QRegularExpression number(QStringLiteral("-?[0-9.]+(e-?[0-9]+)?"));
            QList<double> values;
            for (const QRegularExpressionMatch& m : number.globalMatch(clip))
                values << m.captured().toDouble();
            double clipTop = std::numeric_limits<double>::infinity(), clipBottom = -clipTop;
            for (qsizetype i = 1; i < values.size(); i += 2) {
                clipTop = std::min(clipTop, values[i]);
                clipBottom = std::max(clipBottom, values[i]);
            }
            top = std::max(top, clipTop);
            bottom = std::min(bottom, clipBottom);
        }
        line.shownHeight = std::max(0.0, bottom - top);
        line.text = xml.readElementText();
        lines << line;
    });
    return lines;
}

// Words over and over, to at least length characters.
QString Repeated(const QString& words, qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += words;
    return text;
}

// Text ink of one image with none of the other's within a pixel, counted in both images.
int InkApart(const QImage& a, const QImage& b)
{
    auto ink = [](const QImage& image, int x, int y) { return image.rect().contains(x, y) && textink::IsTextInk(image.pixel(x, y)); };
    auto near = [&](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(image, x + dx, y + dy))
                    return true;
        return false;
    };
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += (ink(a, x, y) && !near(b, x, y)) + (ink(b, x, y) && !near(a, x, y));
    return apart;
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

int Third(double fraction)
{
    return fraction < 1.0 / 3 ? 0 : fraction < 2.0 / 3 ? 1 : 2;
}

CanvasPicture SolidPicture(QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return CanvasPicture::fromImage(image);
}

// Every shape, every arrow kind and every link style on one slice.
void BuildGallery(CanvasModel& c)
{
    ::Font small;
    small.Size = 7;
    const QList<int> shapes = kit::ShapeNumbers();
    for (int i = 0; i < shapes.size(); ++i) {
        const double x = 300 + (i % 8) * 1800, y = 300 + (i / 8) * 1500;
        CanvasNode* n = kit::Box(c, x, y, 1350, 800, RGB(221, 235, 247));
        n->setShape(shapes[i]);
        n->setBorderColor(RGB(31, 78, 121));
        n->setDescription(QString::number(shapes[i]));
        CanvasNode* label = kit::Label(c, x - 150, y + 850, 1650, kit::ShapeNames()[i]);
        label->setFont(small);
    }
    const double arrowsTop = 300 + 6 * 1500 + 300;
    for (int kind = 0; kind <= 32; ++kind) {
        const double x = 300 + (kind % 3) * 4800, y = arrowsTop + (kind / 3) * 600;
        CanvasNode* a = kit::Box(c, x, y, 150, 150, RGB(200, 200, 200));
        CanvasNode* b = kit::Box(c, x + 2700, y, 150, 150, RGB(200, 200, 200));
        a->setShape(0);
        b->setShape(0);
        CanvasLink* l = c.AddLink(a, b);
        l->setArrowDest(kind);
        l->setArrowSizeDest(2);
        l->setLineColor(RGB(31, 78, 121));
        CanvasNode* label = kit::Label(c, x + 3000, y - 75, 1500, QStringLiteral("arrow %1").arg(kind));
        label->setAlignment(1);
        label->setFont(small);
    }
    const double stylesTop = arrowsTop + 11 * 600 + 300;
    for (int style = 0; style <= 14; ++style) {
        const double x = 300 + (style % 5) * 2900, y = stylesTop + (style / 5) * 2400;
        CanvasNode* a = kit::Box(c, x, y, 700, 450, RGB(226, 239, 218));
        CanvasNode* b = kit::Box(c, x + 1800, y + 1500, 700, 450, RGB(226, 239, 218));
        a->setDescription(QStringLiteral("style %1").arg(style));
        a->setFont(small);
        CanvasLink* l = c.AddLink(a, b);
        l->setStyle(style);
        l->setArrowSource(style % 2 ? 1 : 0);
        if (style == 0 || style == 1 || style == 14)
            l->setPoints({l->Points().first(), QPointF(x + 1900, y + 300), QPointF(x + 600, y + 1300), l->Points().last()});
    }
    // Line styles, widths, jumps, shadows and texts.
    const double extrasTop = stylesTop + 3 * 2400 + 300;
    for (int drawStyle = 0; drawStyle <= 6; ++drawStyle) {
        CanvasNode* a = kit::Box(c, 300 + drawStyle * 2000, extrasTop, 1300, 600, RGB(255, 242, 204));
        a->setDrawStyle(drawStyle);
        a->setDrawWidth(drawStyle == 6 ? 4 : 1);
        a->setShadow(drawStyle % 5);
        a->setDescription(QStringLiteral("draw %1, shadow %2").arg(drawStyle).arg(drawStyle % 5));
        a->setFont(small);
    }
    CanvasNode* v1 = kit::Box(c, 2000, extrasTop + 900, 300, 300);
    CanvasNode* v2 = kit::Box(c, 2000, extrasTop + 2700, 300, 300);
    c.AddLink(v1, v2)->setLineColor(RGB(192, 0, 0));
    CanvasNode* v3 = kit::Box(c, 4000, extrasTop + 900, 300, 300);
    CanvasNode* v4 = kit::Box(c, 4000, extrasTop + 2700, 300, 300);
    c.AddLink(v3, v4)->setLineColor(RGB(192, 0, 0));
    for (int jump = 0; jump <= 2; ++jump) {
        CanvasNode* h1 = kit::Box(c, 800, extrasTop + 1300 + jump * 500, 300, 300);
        CanvasNode* h2 = kit::Box(c, 5200, extrasTop + 1300 + jump * 500, 300, 300);
        CanvasLink* l = c.AddLink(h1, h2);
        l->setJumpStyle(jump);
        l->setDrawWidth(2);
        l->setText(QStringLiteral("jump %1").arg(jump));
        l->setOriented(jump == 2);
    }
}
}

class TestCanvasRenderer : public QObject {
    Q_OBJECT
private slots:
    void everyShapeNumberDrawsAFilledFigure_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("least"); // the part of the box it fills at the least
        for (int s : kit::ShapeNumbers())
            QTest::addRow("%d %s", s, qPrintable(kit::ShapeNames()[kit::ShapeNumbers().indexOf(s)])) << s << 0.3;
        for (int s : {-1, 16, 49, 78})
            QTest::addRow("%d unknown", s) << s << 0.9;
    }
    void everyShapeNumberDrawsAFilledFigure()
    {
        QFETCH(int, shape);
        QFETCH(double, least);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* n = kit::Box(c, 150, 150, 1500, 900, RGB(255, 0, 0));
        n->setShape(shape);
        const QImage image = kit::Render(c, index, QSize(130, 90));
        const QRect box(10, 10, 100, 60);
        QVERIFY2(kit::CountColor(image, box, Red) >= least * box.width() * box.height(), "too little of the box is filled");
        // Nothing beyond the box and its one-pixel border.
        QCOMPARE(kit::CountColor(image, QRect(0, 0, 130, 8), Red) + kit::CountColor(image, QRect(0, 72, 130, 18), Red)
                     + kit::CountColor(image, QRect(0, 0, 8, 90), Red) + kit::CountColor(image, QRect(112, 0, 18, 90), Red),
                 0);
    }

    void orientationTurnsAShapeInItsBox_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("sameAs");
        QTest::addColumn<int>("sameOrientation");
        QTest::newRow("east turned once points south") << 6 << 1 << 5 << 0;
        QTest::newRow("east turned twice points west") << 6 << 2 << 7 << 0;
        QTest::newRow("north turned once points east") << 4 << 1 << 6 << 0;
        QTest::newRow("north turned three times points west") << 4 << 3 << 7 << 0;
        QTest::newRow("a rectangle stays") << 1 << 1 << 1 << 0;
        QTest::newRow("a losange stays") << 3 << 2 << 3 << 0;
        QTest::newRow("orientation 4 is a full turn") << 13 << 4 << 13 << 0;
    }
    void orientationTurnsAShapeInItsBox()
    {
        QFETCH(int, shape);
        QFETCH(int, orientation);
        QFETCH(int, sameAs);
        QFETCH(int, sameOrientation);
        const QRectF box(3, 3, 60, 36);
        QCOMPARE(Figure(shape, orientation, box), Figure(sameAs, sameOrientation, box));
        // A turned shape still fills its box, wide or tall.
        for (int o = 0; o < 4; ++o)
            QCOMPARE(MakeNodeShape(shape, o, box).outline.boundingRect(), box);
    }

    void orthogonalRoutes_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("corners");
        const QList<QPointF> none;
        QTest::newRow("V H") << 2 << none << QList<QPointF>{{0, 500}};
        QTest::newRow("H V") << 3 << none << QList<QPointF>{{1000, 0}};
        QTest::newRow("V H V") << 4 << none << QList<QPointF>{{0, 250}, {1000, 250}};
        QTest::newRow("H V H") << 5 << none << QList<QPointF>{{500, 0}, {500, 500}};
        QTest::newRow("H V H V") << 7 << none << QList<QPointF>{{500, 0}, {500, 250}, {1000, 250}};
        QTest::newRow("H V H with its corners stored")
            << 5 << QList<QPointF>{{0, 0}, {700, 0}, {700, 500}, {1000, 500}} << QList<QPointF>{{700, 0}, {700, 500}};
        QTest::newRow("H V H with too few points stored")
            << 5 << QList<QPointF>{{0, 0}, {700, 90}, {1000, 500}} << QList<QPointF>{{500, 0}, {500, 500}};
    }
    void orthogonalRoutes()
    {
        QFETCH(int, style);
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, corners);
        QCOMPARE(OrthogonalCorners(style, QPointF(0, 0), QPointF(1000, 500), points), corners);
    }

    void everyStyleRunsBetweenItsNodes_data()
    {
        QTest::addColumn<int>("style");
        for (int s = 0; s <= 14; ++s)
            QTest::addRow("style %d", s) << s;
    }
    void everyStyleRunsBetweenItsNodes()
    {
        QFETCH(int, style);
        CanvasModel c;
        CanvasNode* a = kit::Box(c, 0, 0, 1000, 600);
        CanvasNode* b = kit::Box(c, 6000, 4000, 1000, 600);
        CanvasLink* l = c.AddLink(a, b);
        l->setStyle(style);
        const QPointF bend(5000, 500);
        if (!IsOrthogonalStyle(style))
            l->setPoints({l->Points().first(), bend, l->Points().last()});
        const QPolygonF route = LinkRoute(*l);
        // It starts on the origin's outline and ends on the destination's.
        auto onEdge = [](const QRectF& r, const QPointF& p) {
            const double d = std::min({std::abs(p.x() - r.left()), std::abs(p.x() - r.right()), std::abs(p.y() - r.top()),
                                        std::abs(p.y() - r.bottom())});
            return r.adjusted(-1, -1, 1, 1).contains(p) && d < 1;
        };
        QVERIFY(onEdge(a->bounds(), route.first()));
        QVERIFY(onEdge(b->bounds(), route.last()));
        if (IsOrthogonalStyle(style)) {
            QCOMPARE(route.size() - 1, OrthogonalSegments(style));
            for (int i = 0; i + 1 < route.size(); ++i)
                QVERIFY(route[i].x() == route[i + 1].x() || route[i].y() == route[i + 1].y());
        } else {
            // A polyline and a spline pass through the bend; a Bezier curve only bends towards it.
            const double reach = DistanceToLine(route, bend);
            if (style == 1)
                QVERIFY(reach > 100);
            else
                QVERIFY(reach < 1);
        }
    }

    void freeEndsMeetTheDrawnOutline_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("ellipse") << 0;
        QTest::newRow("losange") << 3;
    }
    void freeEndsMeetTheDrawnOutline()
    {
        QFETCH(int, shape);
        CanvasModel c;
        CanvasNode* a = kit::Box(c, 0, 0, 2000, 1000);
        CanvasNode* b = kit::Box(c, 5000, 3000, 600, 600);
        a->setShape(shape);
        CanvasLink* l = c.AddLink(a, b);
        const QPointF end = LinkRoute(*l).first();
        const double dx = std::abs(end.x() - 1000) / 1000, dy = std::abs(end.y() - 500) / 500;
        const double along = shape == 0 ? dx * dx + dy * dy : dx + dy;
        QVERIFY2(std::abs(along - 1) < 0.02, qPrintable(QString::number(along)));
        // A locked end stays where it was put, inside the box or not.
        l->setPointLockA(true);
        l->setPoints({QPointF(300, 200), l->Points().last()});
        QCOMPARE(LinkRoute(*l).first(), QPointF(300, 200));
    }

    void everyArrowKindDrawsAHead_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 1; k <= 32; ++k)
            QTest::addRow("kind %d", k) << k;
    }
    void everyArrowKindDrawsAHead()
    {
        QFETCH(int, kind);
        auto endOf = [](int arrow, int size) {
            CanvasModel c;
            CanvasIndex index(c);
            CanvasNode* a = kit::Box(c, 150, 600, 300, 300);
            CanvasNode* b = kit::Box(c, 3000, 600, 300, 300);
            CanvasLink* l = c.AddLink(a, b);
            l->setArrowDest(arrow);
            l->setArrowSizeDest(size);
            l->setLineColor(RGB(0, 0, 255));
            return kit::Render(c, index, QSize(240, 100)).copy(QRect(150, 20, 48, 60));
        };
        const QImage plain = endOf(0, 1);
        QVERIFY(endOf(kind, 1) != plain);
        // A bigger size draws a bigger head.
        auto reach = [](const QImage& head) {
            int top = head.height(), bottom = -1;
            for (int y = 0; y < head.height(); ++y)
                for (int x = 0; x < head.width(); ++x)
                    if (!kit::Near(head.pixelColor(x, y), White, 60)) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return bottom - top;
        };
        QVERIFY(reach(endOf(kind, 2)) > reach(endOf(kind, 0)));
    }

    void jumpsWhereLinksCross_data()
    {
        QTest::addColumn<int>("jump");
        QTest::addColumn<QColor>("atCrossing");
        QTest::addColumn<bool>("archAbove");
        QTest::newRow("no jump: the upper link runs over") << 0 << Red << false;
        QTest::newRow("arch: the upper link hops over") << 1 << Blue << true;
        QTest::newRow("break: the upper link stops short") << 2 << Blue << false;
    }
    void jumpsWhereLinksCross()
    {
        QFETCH(int, jump);
        QFETCH(QColor, atCrossing);
        QFETCH(bool, archAbove);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* top = kit::Box(c, 1350, 0, 300, 300);
        CanvasNode* bottom = kit::Box(c, 1350, 2700, 300, 300);
        CanvasLink* below = c.AddLink(top, bottom);
        below->setLineColor(RGB(0, 0, 255));
        below->setArrowDest(0);
        CanvasNode* left = kit::Box(c, 0, 1350, 300, 300);
        CanvasNode* right = kit::Box(c, 2700, 1350, 300, 300);
        CanvasLink* over = c.AddLink(left, right);
        over->setLineColor(RGB(255, 0, 0));
        over->setArrowDest(0);
        over->setJumpStyle(jump);
        const QImage image = kit::Render(c, index, QSize(200, 200));
        QVERIFY(kit::Near(image.pixelColor(100, 100), atCrossing));
        QCOMPARE(kit::CountColor(image, QRect(95, 93, 11, 4), Red, 200) > 0, archAbove);
    }

    void theLookOfANode_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("fill") << "" << QPoint(60, 40) << Green;
        QTest::newRow("border") << "" << QPoint(10, 40) << QColor(0, 0, 0);
        QTest::newRow("transparent shows what lies under") << "transparent" << QPoint(60, 40) << White;
        QTest::newRow("draw style 5 has no border") << "no line" << QPoint(10, 40) << Green;
        QTest::newRow("hidden") << "hidden" << QPoint(60, 40) << White;
        QTest::newRow("shadow right bottom") << "shadow 1" << QPoint(112, 72) << QColor(191, 191, 191);
        QTest::newRow("shadow left top") << "shadow 3" << QPoint(8, 8) << QColor(191, 191, 191);
        QTest::newRow("no shadow at the other side") << "shadow 3" << QPoint(112, 72) << White;
    }
    void theLookOfANode()
    {
        QFETCH(QString, setting);
        QFETCH(QPoint, probe);
        QFETCH(QColor, expected);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* n = kit::Box(c, 150, 150, 1500, 900, RGB(0, 160, 0));
        if (setting == "transparent")
            n->setTransparent(true);
        else if (setting == "no line")
            n->setDrawStyle(5);
        else if (setting == "hidden")
            n->setHidden(true);
        else if (setting.startsWith("shadow"))
            n->setShadow(setting.section(' ', 1).toInt());
        const QImage image = kit::Render(c, index, QSize(130, 90));
        QVERIFY2(kit::Near(image.pixelColor(probe), expected, 60), qPrintable(image.pixelColor(probe).name()));
    }

    void textFollowsTheAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        // 3 x horizontal (left, right, centre) + vertical (top, middle, bottom).
        const int columns[] = {0, 2, 1};
        for (int a = 0; a <= 8; ++a)
            QTest::addRow("alignment %d", a) << a << columns[a / 3] << a % 3;
        QTest::newRow("out of range is centred") << 12 << 1 << 1;
    }
    void textFollowsTheAlignment()
    {
        QFETCH(int, alignment);
        QFETCH(int, column);
        QFETCH(int, row);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* n = kit::Box(c, 0, 0, 3000, 1800);
        n->setDescription("MM");
        n->setForeColor(RGB(0, 0, 255));
        n->setAlignment(alignment);
        const QImage image = kit::Render(c, index, QSize(200, 120));
        const QPointF at = InkCentre(image, QRect(2, 2, 196, 116), Blue);
        QCOMPARE(Third(at.x()), column);
        QCOMPARE(Third(at.y()), row);
    }

    void theTextAreaLiesInsideTheFigure_data()
    {
        QTest::addColumn<int>("shape");
        for (int s : kit::ShapeNumbers())
            QTest::addRow("%d %s", s, qPrintable(kit::ShapeNames()[kit::ShapeNumbers().indexOf(s)])) << s;
    }
    void theTextAreaLiesInsideTheFigure()
    {
        QFETCH(int, shape);
        for (const QRectF& box : {QRectF(0, 0, 100, 60), QRectF(0, 0, 60, 100), QRectF(0, 0, 80, 80), QRectF(0, 0, 200, 40)})
            for (int turn = 0; turn < 4; ++turn) {
                const NodeShape s = MakeNodeShape(shape, turn, box);
                // Its corners may touch the outline.
                QVERIFY2(s.outline.contains(s.textBox.adjusted(0.5, 0.5, -0.5, -0.5)),
                         qPrintable(QStringLiteral("%1 x %2 turned %3").arg(box.width()).arg(box.height()).arg(turn)));
            }
    }

    void nodeTextStaysInsideItsFigure_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("shape");
        for (const char* output : {"view", "picture", "svg"})
            for (int shape : {1, 0, 2, 3, 8, 15, 56})
                QTest::addRow("%s, shape %d", output, shape) << QString::fromLatin1(output) << shape;
    }
    void nodeTextStaysInsideItsFigure()
    {
        QFETCH(QString, output);
        QFETCH(int, shape);
        CanvasModel c;
        textink::LongTextNode(c, shape);
        const QImage image = Drawn(c, output);
        // It wraps into as many lines as the figure holds, and none of it crosses the border.
        QVERIFY(textink::TextBands(image).size() >= 2);
        QCOMPARE(textink::TextInkOutsideTheFill(image), 0);
    }

    void nodeTextWrapsBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "MMMM MMMM MMMM";
        QTest::newRow("a word longer than a line") << "MMMMMMMMMMMM";
    }
    void nodeTextWrapsBetweenWords()
    {
        QFETCH(QString, text);
        // A line holds four M and half of a fifth: the text breaks where the line breaks put it.
        QImage image(QSize(400, 200), QImage::Format_ARGB32_Premultiplied);
        QFont font = ::Font().toQFont();
        font.setPointSizeF(14);
        const QFontMetricsF metrics(font, &image);
        const double line = metrics.horizontalAdvance(QStringLiteral("MMMM")) + metrics.horizontalAdvance(QLatin1Char('M')) / 2;
        const double width = std::ceil(line + 1 + 2 * NodeTextPaddingPx) * 15;
        auto draw = [&](const QString& description) {
            CanvasModel c;
            CanvasIndex index(c);
            CanvasNode* n = textink::LongTextNode(c, 1, QRectF(150, 150, width, 2700));
            n->setAlignment(0);
            n->setDescription(description);
            return kit::Render(c, index, image.size());
        };
        const QImage wrapped = draw(text);
        QCOMPARE(textink::TextBands(wrapped).size(), 3);
        QCOMPARE(wrapped, draw(QStringLiteral("MMMM\r\nMMMM\r\nMMMM")));
    }

    void aTextLongerThanItsNodeShowsItsBeginning_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("centred") << 7;
        QTest::newRow("at the bottom") << 8;
    }
    void aTextLongerThanItsNodeShowsItsBeginning()
    {
        QFETCH(int, alignment);
        auto draw = [](int alignment) {
            CanvasModel c;
            CanvasIndex index(c);
            textink::LongTextNode(c, 1)->setAlignment(alignment);
            return kit::Render(c, index, QSize(300, 200));
        };
        // As the text would start at the top: its first line whole, the end left out.
        QCOMPARE(draw(alignment), draw(6));
    }

    void nodeTextKeepsClearOfTheBorder_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("margin"); // xTextMargin and yTextMargin
        QTest::newRow("top left") << 0 << 0;
        QTest::newRow("bottom right") << 5 << 0;
        QTest::newRow("top left, margins 6") << 0 << 6;
        QTest::newRow("bottom right, margins 6") << 5 << 6;
    }
    void nodeTextKeepsClearOfTheBorder()
    {
        QFETCH(int, alignment);
        QFETCH(int, margin);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(150, 150, 3000, 1500)); // 200 x 100 pixels from (10, 10)
        n->setDescription(QStringLiteral("MMMM"));
        n->setAlignment(alignment);
        n->setxTextMargin(margin);
        n->setyTextMargin(margin);
        const QImage image = kit::Render(c, index, QSize(220, 120));
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (textink::IsTextInk(image.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
        // The border, the padding and the margin, less a pixel for smoothing.
        const int room = 1 + int(NodeTextPaddingPx) + margin - 1;
        const QByteArray where = QStringLiteral("text from (%1, %2) to (%3, %4)")
                                     .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom()).toUtf8();
        if (alignment == 0)
            QVERIFY2(ink.left() - 10 >= room && ink.top() - 10 >= room, where.constData());
        else
            QVERIFY2(209 - ink.right() >= room && 109 - ink.bottom() >= room, where.constData());
    }

    void picturesSitWherePicturePosSays_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("autoSize");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        const int columns[] = {0, 2, 1};
        for (int p = 0; p <= 8; ++p)
            QTest::addRow("pos %d", p) << p << 0 << columns[p / 3] << p % 3;
        QTest::newRow("stretched over the node") << 0 << 1 << 1 << 1;
    }
    void picturesSitWherePicturePosSays()
    {
        QFETCH(int, pos);
        QFETCH(int, autoSize);
        QFETCH(int, column);
        QFETCH(int, row);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* n = kit::Box(c, 0, 0, 3000, 1800);
        n->setPicture(SolidPicture(QSize(30, 20), Red));
        n->setPicturePos(pos);
        n->setAutoSize(autoSize);
        const QImage image = kit::Render(c, index, QSize(200, 120));
        const QPointF at = InkCentre(image, QRect(2, 2, 196, 116), Red);
        QCOMPARE(Third(at.x()), column);
        QCOMPARE(Third(at.y()), row);
        const int area = kit::CountColor(image, QRect(0, 0, 200, 120), Red);
        QVERIFY(autoSize == 1 ? area > 190 * 110 : std::abs(area - 30 * 20) < 60);
    }

    void autoSizeFitsThePictureOrTheText()
    {
        CanvasModel c;
        CanvasNode* n = kit::Box(c, 300, 450, 600, 300);
        n->setPicture(SolidPicture(QSize(80, 40), Red));
        QCOMPARE(AutoSizedBounds(*n), n->bounds()); // no auto size
        n->setAutoSize(2);
        QCOMPARE(AutoSizedBounds(*n), QRectF(300, 450, 80 * 15 + 30, 40 * 15 + 30));
        n->setAutoSize(3);
        n->setDescription("A rather long line of text\r\nand a second");
        const QRectF fitted = AutoSizedBounds(*n);
        QCOMPARE(fitted.topLeft(), QPointF(300, 450));
        QVERIFY(fitted.width() > 1500 && fitted.height() > 2 * 8.25 * 20);
        // The text then fits: drawn at that size, nothing of it is cut off.
        n->setBounds(fitted);
        n->setForeColor(RGB(0, 0, 255));
        CanvasIndex index(c);
        const QImage image = kit::Render(c, index, QSize(400, 200));
        const int bottom = int(fitted.bottom() / 15);
        QVERIFY(kit::CountColor(image, QRect(0, 0, 400, bottom), Blue, 200) > 0);
        QCOMPARE(kit::CountColor(image, QRect(0, bottom + 2, 400, 200), Blue, 200), 0);
        QCOMPARE(kit::CountColor(image, QRect(int(fitted.right() / 15) + 2, 0, 400, 200), Blue, 200), 0);
    }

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

    // The size given to a node sized to its text holds all of it at zoom 100 in every shape,
    // turned every way, whatever its border and margins: its SVG picture has the same texts as
    // that of the same nodes three times as large.
    void aNodeSizedToItsTextHoldsItInEveryShape_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("look");
        for (int orientation = 0; orientation < 4; ++orientation)
            for (const char* look : {"a thin line", "an inside line of 4 pixels", "no line", "margins of 6"})
                QTest::addRow("turned %d, %s", orientation, look) << orientation << QString::fromLatin1(look);
    }
    void aNodeSizedToItsTextHoldsItInEveryShape()
    {
        QFETCH(int, orientation);
        QFETCH(QString, look);
        CanvasModel sized, large;
        const QList<int> shapes = kit::ShapeNumbers();
        for (int i = 0; i < shapes.size(); ++i)
            for (CanvasModel* c : {&sized, &large}) {
                CanvasNode* n = textink::LongTextNode(*c, shapes[i], QRectF(300 + (i % 8) * 9000, 300 + (i / 8) * 9000, 100, 100));
                n->setShapeOrientation(orientation);
                n->setDescription(SizedTexts()[1]);
                if (look == QLatin1String("an inside line of 4 pixels")) {
                    n->setDrawStyle(6);
                    n->setDrawWidth(4);
                } else if (look == QLatin1String("no line")) {
                    n->setDrawStyle(5);
                } else if (look == QLatin1String("margins of 6")) {
                    n->setxTextMargin(6);
                    n->setyTextMargin(6);
                }
                n->setAutoSize(3);
                const QRectF box = AutoSizedBounds(*n);
                n->setBounds(c == &sized ? box : QRectF(box.topLeft(), box.size() * 3));
            }
        QCOMPARE(SvgTexts(CanvasPictureSvg(sized)), SvgTexts(CanvasPictureSvg(large)));
    }

    // A node shorter than one line of its text shows the beginning of it, cut off above and below,
    // with "…" where letters follow: a node sized to its text that the user made 10 pixels shorter,
    // and one stored 20 pixels tall at 10 points, at zoom 100 and 50, on screen, in a picture and
    // in SVG. Nothing of the text comes near the node's border.
    void aNodeShorterThanALineShowsItsBeginning_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("zoom");
        const QString hello = QStringLiteral("Hello there"), lines = QStringLiteral("Carry on\r\nwith three\r\nshort lines");
        for (const char* output : {"screen", "picture", "svg"})
            for (int zoom : {100, 50}) {
                QTest::addRow("%s, sized, then 10 pixels shorter, at %d %%", output, zoom)
                    << QString::fromLatin1(output) << hello << QStringLiteral("shorter") << zoom;
                QTest::addRow("%s, 20 pixels tall, at %d %%", output, zoom)
                    << QString::fromLatin1(output) << hello << QStringLiteral("20 pixels") << zoom;
                QTest::addRow("%s, three lines 20 pixels tall, at %d %%", output, zoom)
                    << QString::fromLatin1(output) << lines << QStringLiteral("20 pixels") << zoom;
            }
    }
    void aNodeShorterThanALineShowsItsBeginning()
    {
        QFETCH(QString, output);
        QFETCH(QString, text);
        QFETCH(QString, box);
        QFETCH(int, zoom);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 100, 100));
        ::Font font;
        font.setSize(10);
        n->setFont(font);
        n->setDescription(text);
        n->setAutoSize(3);
        const QRectF sized = AutoSizedBounds(*n);
        n->setBounds(box == QLatin1String("shorter") ? sized.adjusted(0, 0, 0, -150) : QRectF(300, 300, 3000, 300));
        const Output drawn = DrawnAtZoom(c, output, zoom);
        QVERIFY(!drawn.image.isNull());
        if (output == QLatin1String("svg")) {
            // One line, the text's beginning, ending in "…" where letters are left out.
            QCOMPARE(drawn.texts.size(), 1);
            QString shown = drawn.texts.first();
            const bool ellipsis = shown.endsWith(QChar(0x2026));
            shown.remove(QChar(0x2026));
            QVERIFY2(!shown.isEmpty() && text.startsWith(shown), qPrintable(drawn.texts.first()));
            QCOMPARE(ellipsis, shown != text);
            return; // drawn back without its clip paths
        }
        const QImage image = drawn.image.convertToFormat(QImage::Format_RGB32);
        QVERIFY(!TextInkIn(drawn, image, *n).isEmpty());
        QCOMPARE(textink::TextInkOutsideTheFill(image), 0);
    }

    // Every shape of the shape list 100 pixels wide and 20 or 30 pixels tall shows how its text of
    // 10 points begins, on screen and in SVG, where pointed shapes had a text area too short for a
    // line: its first line, kept inside the figure, as much of its height as a rectangle of that
    // height shows (all of it at 30 pixels), within a pixel or two, ending in "…" for the letters
    // that follow, but in the circles, too narrow for a letter and "…" side by side, which keep
    // their letters. Collate's two triangles meet in a point where a line would be: it shows the
    // part of the line that they hold.
    void everyShapeShowsHowItsTextBegins_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("height");
        const QList<int> shapes = kit::ShapeNumbers();
        for (const char* output : {"screen", "svg"})
            for (int height : {20, 30})
                for (int i = 0; i < shapes.size(); ++i)
                    QTest::addRow("%s, %d %s, %d pixels tall", output, shapes[i], qPrintable(kit::ShapeNames()[i]), height)
                        << QString::fromLatin1(output) << shapes[i] << height;
    }
    void everyShapeShowsHowItsTextBegins()
    {
        QFETCH(QString, output);
        QFETCH(int, shape);
        QFETCH(int, height);
        // Capitals, whose ink is as tall whichever of them show.
        const QString text = QStringLiteral("SINGLE\r\nLAST");
        // A slice of every shape at that height, drawn once by each output for all of its rows.
        struct Drawn {
            CanvasModel slice;
            QImage image;
            QByteArray svg;
        };
        static std::map<std::pair<QString, int>, std::unique_ptr<Drawn>> drawn;
        std::unique_ptr<Drawn>& d = drawn[{output, height}];
        const QList<int> shapes = kit::ShapeNumbers();
        if (!d) {
            d = std::make_unique<Drawn>();
            for (int i = 0; i < shapes.size(); ++i) {
                const QRectF box(300 + (i % 8) * 1800, 300 + (i / 8) * (height * 15 + 300), 1500, height * 15);
                CanvasNode* n = textink::LongTextNode(d->slice, shapes[i], box);
                ::Font font;
                font.setSize(10);
                n->setFont(font);
                n->setDescription(text);
            }
            if (output == QLatin1String("screen"))
                d->image = DrawnAtZoom(d->slice, output, 100).image.convertToFormat(QImage::Format_RGB32);
            else
                d->svg = SvgOfPart(d->slice, CanvasMapping::atZoom(QPointF(0, 0), 100, 100),
                                   QRectF(QPointF(0, 0), CanvasPictureArea(d->slice).bottomRight() / 15));
        }
        const CanvasNode& n = *d->slice.nodeAt(int(shapes.indexOf(shape)));
        const CanvasNode& rectangle = *d->slice.nodeAt(int(shapes.indexOf(1)));
        if (output == QLatin1String("screen")) {
            QVERIFY(!d->image.isNull());
            // The ink of a node's text, and how much of it lies outside the node's figure.
            auto inkOf = [&](const CanvasNode& node) {
                const QRectF box(node.bounds().topLeft() / 15, node.bounds().size() / 15);
                const QPainterPath figure = MakeNodeShape(node.Shape(), node.ShapeOrientation(), box).outline;
                QRect ink;
                int outside = 0;
                for (int y = int(box.top()) - 2; y <= int(box.bottom()) + 2; ++y)
                    for (int x = int(box.left()) - 2; x <= int(box.right()) + 2; ++x)
                        if (d->image.rect().contains(x, y) && textink::IsTextInk(d->image.pixel(x, y))) {
                            ink |= QRect(x, y, 1, 1);
                            outside += !figure.contains(QPointF(x + 0.5, y + 0.5));
                        }
                return std::pair(ink, outside);
            };
            const auto [ink, outside] = inkOf(n);
            const QRect wanted = inkOf(rectangle).first;
            QVERIFY2(!ink.isEmpty() && (shape == 68 || ink.height() + 2 >= wanted.height()),
                     qPrintable(QStringLiteral("ink %1 pixels tall, in the rectangle %2").arg(ink.height()).arg(wanted.height())));
            QCOMPARE(outside, 0);
            return;
        }
        // The node's one line, as much of it shown within its clip as in the rectangle.
        const auto shownIn = [&](const CanvasNode& node) {
            QList<SvgLine> lines;
            for (const SvgLine& line : SvgLines(d->svg))
                if (node.bounds().contains(QPointF(line.x, line.baseline) * 15))
                    lines << line;
            return lines;
        };
        const QList<SvgLine> lines = shownIn(n), wanted = shownIn(rectangle);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(wanted.size(), 1);
        QVERIFY2(lines.first().shownHeight > 0 && (shape == 68 || lines.first().shownHeight + 2 >= wanted.first().shownHeight),
                 qPrintable(QStringLiteral("%1 pixels of the line shown, in the rectangle %2")
                                .arg(lines.first().shownHeight).arg(wanted.first().shownHeight)));
        QString shown = lines.first().text;
        const bool ellipsis = shown.endsWith(QChar(0x2026));
        shown.chop(ellipsis ? 1 : 0);
        QVERIFY2(!shown.isEmpty() && text.startsWith(shown), qPrintable(lines.first().text));
        const bool circle = shape == 62 || shape == 66 || shape == 67 || shape == 74;
        QCOMPARE(ellipsis, !circle);
    }

    // A text is laid out as at zoom 100 only where that changes what is drawn: not for a node it
    // does not fit there (a Losange of the size of a large slice's nodes, whose text is too wide
    // for one line and too long for two, at 50 %; eight lines in a node three lines tall, however
    // the lines are separated, at 50 %; a node shorter than a line, printed), and once for a node
    // it fits, whose later paints keep it (the control).
    void aTextIsLaidOutAsAtZoom100OnlyWhereItChangesWhatIsDrawn_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QStringList eight;
        for (int i = 1; i <= 8; ++i)
            eight << QStringLiteral("Line %1 of eight").arg(i);
        const QRectF threeLines(300, 300, 2400, 800);
        QTest::newRow("a Losange too narrow for its line") << "screen" << 3 << QRectF(300, 300, 1300, 800) << "Node 3936" << false;
        QTest::newRow("eight lines ending in CR LF") << "screen" << 1 << threeLines << eight.join("\r\n") << false;
        QTest::newRow("eight lines ending in LF") << "screen" << 1 << threeLines << eight.join("\n") << false;
        QTest::newRow("eight lines ending in U+2028") << "screen" << 1 << threeLines << eight.join(QChar::LineSeparator) << false;
        QTest::newRow("eight lines ending in U+2029") << "screen" << 1 << threeLines << eight.join(QChar::ParagraphSeparator) << false;
        QTest::newRow("a node shorter than a line, printed") << "print" << 1 << QRectF(300, 300, 380, 180) << "N1234" << false;
        QTest::newRow("a text that fits at zoom 100 (control)") << "screen" << 1 << QRectF() << "Hello there" << true;
    }
    void aTextIsLaidOutAsAtZoom100OnlyWhereItChangesWhatIsDrawn()
    {
        QFETCH(QString, output);
        QFETCH(int, shape);
        QFETCH(QRectF, box);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, shape, box.isNull() ? QRectF(300, 300, 100, 100) : box);
        n->setFont(::Font());
        n->setDescription(text);
        if (box.isNull()) {
            // Snug around it at zoom 100, then set free of it.
            n->setAutoSize(3);
            n->setBounds(AutoSizedBounds(*n));
            n->setAutoSize(0);
        }
        const qint64 before = CharactersLaidOutAtZoom100();
        if (output == QLatin1String("print")) {
            const QTemporaryDir dir;
            PrintAtZoom(c, 100, dir.filePath(QStringLiteral("page.pdf")));
        } else {
            const CanvasIndex index(c);
            const CanvasRenderer renderer(c, index);
            RenderOptions screen;
            screen.detail = RenderOptions::Detail::Interactive;
            QImage image(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
            for (int paint = 0; paint < 2; ++paint) {
                QPainter p(&image);
                renderer.paint(p, CanvasMapping::atZoom(QPointF(0, 0), 50, 50), QRectF(0, 0, 300, 200), screen);
            }
        }
        QCOMPARE(CharactersLaidOutAtZoom100() - before, fits ? text.size() : 0);
    }

    // A node sized to eight lines of 10 points, drawn at 50 %, where the zoom's fonts make the
    // lines too tall for it, is drawn as at zoom 100 without laying the text out for the device
    // first, whatever ends its lines.
    void linesTooTallForTheZoomsFontsAreNotLaidOutForTheDevice_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("LF") << "\n";
        QTest::newRow("U+2028") << QString(QChar::LineSeparator);
        QTest::newRow("U+2029") << QString(QChar::ParagraphSeparator);
    }
    void linesTooTallForTheZoomsFontsAreNotLaidOutForTheDevice()
    {
        QFETCH(QString, lineEnd);
        QStringList eight;
        for (int i = 1; i <= 8; ++i)
            eight << QStringLiteral("Line %1 of eight").arg(i);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 100, 100));
        ::Font font;
        font.setSize(10);
        n->setFont(font);
        n->setDescription(eight.join(lineEnd));
        n->setAutoSize(3);
        n->setBounds(AutoSizedBounds(*n));
        const CanvasIndex index(c);
        QImage image(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        const qint64 before = CharactersLaidOutToDraw(), before100 = CharactersLaidOutAtZoom100();
        CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), 50, 50), QRectF(0, 0, 300, 200), RenderOptions());
        QVERIFY(CharactersLaidOutAtZoom100() > before100);
        QCOMPARE(CharactersLaidOutToDraw() - before, CharactersLaidOutAtZoom100() - before100);
    }

    // A node with a picture above, below or beside its text, sized to its text, holds both: its
    // picture whole and its text as large as in a node three times as large, all of it, in a
    // picture of it and in SVG.
    void aNodeSizedToItsTextHoldsItsPicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("pos");
        const std::pair<int, const char*> places[] = {{6, "above"}, {8, "below"}, {1, "at the left"}, {4, "at the right"},
                                                       {9, "just before the text"}};
        for (const QSize size : {QSize(32, 32), QSize(64, 48)})
            for (const auto& [pos, name] : places)
                QTest::addRow("%d x %d %s", size.width(), size.height(), name) << size << pos;
    }
    void aNodeSizedToItsTextHoldsItsPicture()
    {
        QFETCH(QSize, picture);
        QFETCH(int, pos);
        CanvasModel sized, large;
        for (CanvasModel* c : {&sized, &large}) {
            CanvasNode* n = textink::LongTextNode(*c, 1, QRectF(300, 300, 100, 100));
            ::Font font;
            font.setSize(10);
            n->setFont(font);
            n->setDescription(SizedTexts()[1]);
            n->setPicture(SolidPicture(picture, Red));
            n->setPicturePos(pos);
            n->setAutoSize(3);
            const QRectF box = AutoSizedBounds(*n);
            n->setBounds(c == &sized ? box : QRectF(box.topLeft(), box.size() * 3));
        }
        QCOMPARE(SvgTexts(CanvasPictureSvg(sized)), SvgTexts(CanvasPictureSvg(large)));
        const QImage image = CanvasPictureImage(sized).convertToFormat(QImage::Format_RGB32);
        const QImage largeImage = CanvasPictureImage(large).convertToFormat(QImage::Format_RGB32);
        QVERIFY(kit::CountColor(image, image.rect(), Red, 60) >= (picture.width() - 1) * (picture.height() - 1));
        // The text's ink, the picture's red left aside.
        auto textInk = [](const QImage& image) {
            QRect ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (textink::IsTextInk(image.pixel(x, y)))
                        ink |= QRect(x, y, 1, 1);
            return ink;
        };
        const QRect ink = textInk(image), want = textInk(largeImage);
        QVERIFY2(std::abs(ink.height() - want.height()) <= 1 && std::abs(ink.width() - want.width()) <= 1,
                 qPrintable(QStringLiteral("ink %1 x %2, in the large node %3 x %4").arg(ink.width()).arg(ink.height())
                                .arg(want.width()).arg(want.height())));
    }

    // A text that must be cut ends its last line shown with an ellipsis; one that fits has none.
    void aCutTextEndsWithAnEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("autoSize");
        QTest::addColumn<bool>("cut");
        const QRectF large(300, 300, 3600, 2100);
        const QString words = QStringLiteral("Words run on and on, past what the node can hold, line after line, ").repeated(4);
        QTest::newRow("words below the node") << words << large << 0 << true;
        QTest::newRow("one long word") << QString(400, QLatin1Char('m')) << large << 0 << true;
        QTest::newRow("a node too narrow for its word") << QStringLiteral("Go?") << QRectF(300, 300, 600, 450) << 0 << true;
        QTest::newRow("a text that fits") << QStringLiteral("Go?") << large << 0 << false;
        QTest::newRow("a node sized to its text") << QStringLiteral("Go?") << QRectF(300, 300, 100, 100) << 3 << false;
    }
    void aCutTextEndsWithAnEllipsis()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, box);
        QFETCH(int, autoSize);
        QFETCH(bool, cut);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, box);
        n->setDescription(text);
        n->setAutoSize(autoSize);
        if (autoSize == 3)
            n->setBounds(AutoSizedBounds(*n));
        const QStringList lines = SvgTexts(CanvasPictureSvg(c));
        QVERIFY(!lines.isEmpty());
        const QString shown = lines.join(QString());
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        QCOMPARE(shown.count(QChar(0x2026)), cut ? 1 : 0);
        // What shows is the text's beginning, each line ending where the next goes on.
        QString start = shown;
        start.remove(QChar(0x2026)).remove(QLatin1Char(' '));
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).startsWith(start), qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY(cut ? start.size() < text.size() : start == QString(text).remove(QLatin1Char(' ')));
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

    // A line set flush right whose last letter reaches a little past its advance is shown whole:
    // it fits its line.
    void aLineSetFlushRightKeepsItsLastLetter_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("right, top") << 3;
        QTest::newRow("right, middle") << 4;
        QTest::newRow("right, bottom") << 5;
    }
    void aLineSetFlushRightKeepsItsLastLetter()
    {
        QFETCH(int, alignment);
        CanvasModel c;
        CanvasNode* n = textink::LongTextNode(c, 1, QRectF(300, 300, 2100, 1200));
        n->setDescription(QStringLiteral("Start"));
        n->setAlignment(alignment);
        QCOMPARE(SvgTexts(CanvasPictureSvg(c)), QStringList{QStringLiteral("Start")});
    }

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
        // The text as one layout lays it out at zoom 100, each line aligned across the widest.
        QImage screen(1, 1, QImage::Format_RGB32);
        QFont font;
        QVERIFY(DeviceFont(n->Font(), 1 / 15.0, &screen, true, font));
        QTextLayout whole(QString(text).replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator)), font, &screen);
        QTextOption option{Qt::Alignment(horizontal)};
        option.setWrapMode(QTextOption::NoWrap);
        whole.setTextOption(option);
        double height = 0, width = 0, shift = 0;
        whole.beginLayout();
        for (QTextLine l = whole.createLine(); l.isValid(); l = whole.createLine()) {
            l.setLineWidth(0);
            height += l.lineNumber() > 0 ? l.leading() : 0;
            l.setPosition(QPointF(0, height));
            height += l.height();
            width = std::max(width, l.naturalTextWidth());
            shift = std::max(shift, -l.naturalTextRect().left());
        }
        whole.endLayout();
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
        const QImage drawnMiddle = drawn.copy(middle);
        QPointF best;
        int fewest = std::numeric_limits<int>::max();
        for (double dy = -3; dy <= 3; dy += 0.5)
            for (double dx = -3; dx <= 3; dx += 0.25)
                if (const int apart = InkApart(drawnMiddle, reference(QRectF(middle).translated(part.topLeft()), QPointF(dx, dy)));
                    apart < fewest) {
                    fewest = apart;
                    best = QPointF(dx, dy);
                }
        const QImage wanted = reference(part, best);
        const int ink = std::count_if(reinterpret_cast<const QRgb*>(wanted.constBits()),
                                      reinterpret_cast<const QRgb*>(wanted.constBits()) + wanted.width() * wanted.height(), textink::IsTextInk);
        const int apart = InkApart(drawn, wanted);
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

    void aChangedNodeShowsAtOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("text") << "text";
        QTest::newRow("font") << "font";
        QTest::newRow("width") << "width";
        QTest::newRow("alignment") << "alignment";
        QTest::newRow("fill") << "fill";
        QTest::newRow("shape") << "shape";
    }
    void aChangedNodeShowsAtOnce()
    {
        QFETCH(QString, change);
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* n = kit::Box(c, 150, 150, 3000, 1500, RGB(255, 255, 0));
        n->setShape(0);
        n->setDescription(QStringLiteral("A few words to lay out"));
        n->setForeColor(RGB(0, 0, 255));
        RenderOptions screen;
        screen.detail = RenderOptions::Detail::Interactive;
        auto paint = [&](const CanvasRenderer& renderer) {
            QImage image(QSize(240, 140), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            renderer.paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), QRectF(0, 0, 240, 140), screen);
            return image;
        };
        const CanvasRenderer kept(c, index);
        const QImage before = paint(kept);
        if (change == "text")
            n->setDescription(QStringLiteral("Other words, more of them"));
        else if (change == "font")
            n->setFont(::Font{QStringLiteral("Arial"), 12, true});
        else if (change == "width")
            n->setWidth(2400);
        else if (change == "alignment")
            n->setAlignment(0);
        else if (change == "fill")
            n->setFillColor(RGB(0, 255, 0));
        else
            n->setShape(3);
        // The renderer that drew it before draws it as a new one does.
        const QImage after = paint(kept);
        QVERIFY(after != before);
        QCOMPARE(after, paint(CanvasRenderer(c, index)));
    }

    void gridLinesInTheGridColour()
    {
        CanvasModel c;
        CanvasIndex index(c);
        c.setGridLines(true);
        c.setColorOption(RGB(255, 0, 0));
        c.setStyleOption(2);
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        RenderOptions options;
        options.grid = true;
        QPainter p(&image);
        CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), QRectF(0, 0, 100, 100), options);
        p.end();
        // A line every 150 twips: every ten pixels at zoom 100.
        QVERIFY(kit::Near(image.pixelColor(10, 5), Red) && kit::Near(image.pixelColor(50, 37), Red));
        QVERIFY(kit::Near(image.pixelColor(15, 15), White));
        // Pictures leave the grid out.
        QVERIFY(kit::Near(CanvasPictureImage(c).pixelColor(10, 5), White));
    }

    void thePictureOfTheDiagram()
    {
        CanvasModel c;
        c.setBackColor(RGB(255, 255, 224));
        CanvasNode* n = kit::Box(c, 3000, 1500, 1500, 900, RGB(0, 160, 0));
        kit::Box(c, 600, 4500, 900, 600, RGB(255, 0, 0))->setHidden(true);
        const QRectF area = CanvasPictureArea(c);
        const QImage picture = CanvasPictureImage(c);
        // The visible items with a margin of ten pixels, at zoom 100.
        QCOMPARE(picture.size(), QSize(100 + 2 + 20, 60 + 2 + 20));
        const QPointF centre = (n->bounds().center() - area.topLeft()) / 15;
        QVERIFY(kit::Near(picture.pixelColor(centre.toPoint()), Green));
        QVERIFY(kit::Near(picture.pixelColor(2, 2), QColor(255, 255, 224)));
        // The view gives the same picture.
        CanvasView view(&c);
        QCOMPARE(view.GetPicture(), picture);
    }

    void aBackgroundPictureIsTiledFromTheOrigin()
    {
        CanvasModel c;
        CanvasIndex index(c);
        QImage tile(20, 20, QImage::Format_RGB32);
        tile.fill(Qt::white);
        QPainter(&tile).fillRect(0, 0, 10, 10, Qt::red);
        c.setPicture(CanvasPicture::fromImage(tile));
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(150, 0), 100, 100), QRectF(0, 0, 60, 60), {});
        p.end();
        // Scrolled ten pixels to the right, the view starts in the white half of the first tile.
        QVERIFY(kit::Near(image.pixelColor(5, 5), White));
        QVERIFY(kit::Near(image.pixelColor(15, 5), Red));
        QVERIFY(kit::Near(image.pixelColor(35, 45), Red));
    }

    void anSvgFileOfTheDiagram()
    {
        CanvasModel c;
        kit::Box(c, 3000, 1500, 1500, 900, RGB(0, 160, 0));
        QTemporaryDir dir;
        const QString path = dir.filePath("slice.svg");
        SaveCanvasImage(c, 0, path);
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox().size(), CanvasPictureImage(c).size());
        QImage drawn(svg.viewBox().size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        QPainter p(&drawn);
        svg.render(&p);
        p.end();
        QVERIFY(kit::Near(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), Green));
        QCOMPARE(ErrorOf([&] { SaveCanvasImage(c, 0, dir.filePath("missing/slice.svg")); }).Number, ErrNo::PathNotFound);
        QCOMPARE(ErrorOf([&] { SaveCanvasImage(c, 2, path); }).Number, ErrNo::InvalidProcedureCall);
    }

    void thePngPictureIsTheImage()
    {
        // Large enough for the PNG to be drawn in several bands of a few megabytes; shapes, texts,
        // shadows and links across the bands' edges.
        CanvasModel c;
        for (int i = 0; i < 40; ++i) {
            CanvasNode* n = kit::Box(c, i * 3000.0, (i % 7) * 2100.0, 2400, 1700, RGB(40 * (i % 6), 160, 200));
            n->setShape(i % 16);
            n->setShadow(i % 3);
            n->setDescription(QStringLiteral("node %1 with a longer text").arg(i));
            if (i > 0)
                c.AddLink(c.nodeAt(i - 1), n)->setText(QStringLiteral("link %1").arg(i));
        }
        const QImage image = CanvasPictureImage(c);
        QVERIFY(image.width() > 7500 && image.height() > 900);
        QImage png;
        QVERIFY(png.loadFromData(CanvasPicturePng(c, {}, 192), "PNG"));
        // Slanted hairlines cut at a band's edge are smoothed a shade differently along their way.
        QCOMPARE(png.size(), image.size());
        int differ = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (png.pixel(x, y) != image.pixel(x, y)) {
                    QVERIFY(kit::Near(png.pixelColor(x, y), image.pixelColor(x, y), 100));
                    ++differ;
                }
        QVERIFY2(differ * 500 < image.width() * image.height(), qPrintable(QString::number(differ)));
        QCOMPARE(png.dotsPerMeterX(), int(std::lround(192 / 0.0254)));
        // At a size of its own, as a report draws it.
        QVERIFY(png.loadFromData(CanvasPicturePng(c, QSize(300, 40)), "PNG"));
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), CanvasPictureImage(c, QSize(300, 40)).convertToFormat(QImage::Format_RGB32));
    }

    void picturesKeepEveryDetail()
    {
        // Far apart, so that the picture is drawn small: texts and arrow heads a fraction of a
        // pixel, which the view leaves out at such a zoom.
        CanvasModel c;
        constexpr int Pairs = 6;
        for (int i = 0; i < Pairs; ++i) {
            CanvasNode* a = kit::Box(c, i * 600000.0, 0, 1500, 900);
            CanvasNode* b = kit::Box(c, i * 600000.0, 6000, 1500, 900);
            a->setDescription(QStringLiteral("from %1").arg(i));
            b->setDescription(QStringLiteral("to %1").arg(i));
            CanvasLink* l = c.AddLink(a, b);
            l->setArrowDest(3);
            l->setLineColor(RGB(200, 0, 0));
            l->setText(QStringLiteral("link %1").arg(i));
        }
        QCOMPARE(CanvasPictureImage(c).width(), 8000);
        QTemporaryDir dir;
        CanvasView view(&c);
        view.SaveImage(0, 0, dir.filePath("slice.svg"));
        QFile file(dir.filePath("slice.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every text, and a head in the line colour at the end of every link.
        QStringList texts;
        int heads = 0;
        QStringList fills{"none"};
        QXmlStreamReader svg(&file);
        while (!svg.atEnd()) {
            svg.readNext();
            if (svg.isEndElement() && svg.name() == QLatin1String("g"))
                fills.removeLast();
            if (!svg.isStartElement())
                continue;
            const QString fill = svg.attributes().value("fill").toString();
            if (svg.name() == QLatin1String("g"))
                fills << (fill.isEmpty() ? fills.last() : fill);
            else if (svg.name() == QLatin1String("path") && (fill.isEmpty() ? fills.last() : fill) == "#c80000")
                ++heads;
            else if (svg.name() == QLatin1String("text"))
                texts << svg.readElementText();
        }
        QVERIFY(!svg.hasError());
        QCOMPARE(heads, Pairs);
        QStringList expected;
        for (int i = 0; i < Pairs; ++i)
            expected << QStringLiteral("from %1").arg(i) << QStringLiteral("to %1").arg(i) << QStringLiteral("link %1").arg(i);
        texts.sort();
        expected.sort();
        QCOMPARE(texts, expected);
    }

    void aPictureFileCutShortKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::newRow("nothing fits") << "start";
        QTest::newRow("half fits") << "middle";
        QTest::newRow("all but the last bytes fit") << "end";
    }
    void aPictureFileCutShortKeepsTheOldOne()
    {
        QFETCH(QString, cut);
        CanvasModel c;
        for (int i = 0; i < 20; ++i)
            kit::Box(c, 300 + i * 1800, 300, 1500, 900)->setDescription(QStringLiteral("node %1").arg(i));
        CanvasView view(&c);
        QTemporaryDir dir;
        const QString path = dir.filePath("slice.svg");
        const QByteArray old = "<svg>the picture before</svg>";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        }
        const qsizetype size = CanvasPictureSvg(c).size();
        QVERIFY(size > 4096);
        const rlim_t limit = cut == "start" ? 0 : cut == "middle" ? rlim_t(size / 2) : rlim_t(size - 10);
        AppError e;
        WithFileSizeLimit(limit, [&] { e = ErrorOf([&] { view.SaveImage(0, 0, path); }); });
        QCOMPARE(e.Number, 75L);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"slice.svg"});
        // With room, the same call replaces it.
        view.SaveImage(0, 0, path);
        QVERIFY(QSvgRenderer(path).isValid());
    }

    void theSlicePictureOnTheClipboard()
    {
        CanvasModel c;
        kit::Box(c, 0, 0, 1500, 900, RGB(0, 160, 0));
        SaveCanvasImage(c, 1, QString());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat("image/png") && data->hasFormat("image/svg+xml"));
        QImage png;
        QVERIFY(png.loadFromData(data->data("image/png"), "PNG"));
        QCOMPARE(png.size(), CanvasPictureImage(c).size());
    }

    void copiedItemsTakeTheirPictureAlong()
    {
        CanvasModel c;
        CanvasNode* copied = kit::Box(c, 0, 0, 1500, 900, RGB(0, 160, 0));
        kit::Box(c, 6000, 0, 1500, 900, RGB(255, 0, 0));
        copied->setIsSelected(true);
        const std::unique_ptr<QMimeData> data = CopiedItemsData(c);
        QCOMPARE(data->data(CanvasModel::MimeType), c.Copy());
        QImage png;
        QVERIFY(png.loadFromData(data->data("image/png"), "PNG"));
        // Only the copied node, not the whole slice.
        QCOMPARE(png.size(), QSize(100 + 2 + 20, 60 + 2 + 20));
        QVERIFY(kit::CountColor(png, png.rect(), Green) > 5000);
        QCOMPARE(kit::CountColor(png, png.rect(), Red), 0);
        QVERIFY(data->hasFormat("image/svg+xml") && data->hasImage());

        // Through the clipboard into another canvas.
        QGuiApplication::clipboard()->setMimeData(CopiedItemsData(c).release());
        CanvasModel target;
        QVERIFY(target.Paste(QGuiApplication::clipboard()->mimeData()->data(CanvasModel::MimeType)));
        QCOMPARE(target.nodeCount(), 1);
        QCOMPARE(target.nodeAt(0)->FillColor(), RGB(0, 160, 0));
    }

    void aGiantItemStaysCheap()
    {
        // Sizes come from files; one absurd node must not stall drawing or hit tests.
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* giant = kit::Box(c, 0, 0, 1e9, 1e9, RGB(0, 160, 0));
        CanvasNode* small = kit::Box(c, 1500, 1500, 1500, 900, RGB(255, 0, 0));
        c.AddLink(small, giant)->setText("to the giant");
        const QImage image = kit::Render(c, index, QSize(200, 200));
        QVERIFY(kit::Near(image.pixelColor(50, 180), Green));
        QVERIFY(kit::Near(image.pixelColor(150, 135), Red));
        QCOMPARE(index.nodeAt(QPointF(2000, 2000)), small);
        QCOMPARE(index.nodeAt(QPointF(5e8, 5e8)), giant);
        const QImage picture = CanvasPictureImage(c);
        QVERIFY(picture.width() <= 8000 && picture.height() <= 8000);
    }

    void aGalleryOfEveryShapeArrowAndStyle()
    {
        CanvasModel c;
        BuildGallery(c);
        const QImage picture = CanvasPictureImage(c);
        const QString path = QStringLiteral(QM_TEST_BINARY_DIR "/canvas-gallery.png");
        QVERIFY(picture.save(path));
        qInfo("The gallery: %s", qPrintable(path));
        QVERIFY(picture.width() > 900 && picture.height() > 1500);
        // A few pixels: the first figure's fill beside its number, the line of the first arrow,
        // and the background between them.
        const QPointF origin = CanvasPictureArea(c).topLeft();
        auto at = [&](double x, double y) { return ((QPointF(x, y) - origin) / 15).toPoint(); };
        QVERIFY(kit::Near(picture.pixelColor(at(300 + 1350 / 2 + 300, 300 + 400)), QColor(221, 235, 247), 12));
        const double arrowsTop = 300 + 6 * 1500 + 300;
        const QPoint line = at(1725, arrowsTop + 75);
        QVERIFY(kit::CountColor(picture, QRect(line - QPoint(1, 1), QSize(3, 3)), QColor(31, 78, 121), 30) > 0);
        QVERIFY(kit::Near(picture.pixelColor(at(1725, arrowsTop + 300)), White, 12));
    }
};

QM_TEST_MAIN(TestCanvasRenderer)
#include "test_canvasrenderer.moc"
