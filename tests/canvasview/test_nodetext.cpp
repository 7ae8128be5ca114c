// A node's text as drawn inside its node: aligned, wrapped, kept off the border, cut short
// with "…", its beginning shown however short the node, and laid out only as far as it shows.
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

}

class TestNodeText : public QObject {
    Q_OBJECT
private slots:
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
};

QM_TEST_MAIN(TestNodeText)
#include "test_nodetext.moc"
