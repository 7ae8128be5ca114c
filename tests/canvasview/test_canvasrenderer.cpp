// The drawing of a slice: every shape, arrow and link style, the look of a node, and the
// pictures, SVG and PNG files made of a slice.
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

// The outline of a shape drawn in black on white, for comparing two figures.
QImage Figure(int shape, int orientation, const QRectF& box)
{
    // The image reaches two pixels past the box's right and bottom edges, so the antialiased rim
    // of the outline still lands inside it. Two figures compare equal only when both are drawn
    // into the same box, pixel for pixel.
    QImage image(int(box.right()) + 2, int(box.bottom()) + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillPath(MakeNodeShape(shape, orientation, box).outline, Qt::black);
    return image;
}

// Every shape, every arrow kind and every link style on one slice.
void BuildGallery(CanvasModel& c)
{
    ::Font small;
    // Gallery labels and node texts use this 7-point font so that the names fit under the figures.
    small.Size = 7;
    const QList<int> shapes = kit::ShapeNumbers();
    for (int i = 0; i < shapes.size(); ++i) {
        // Eight figures per row, 1800 twips apart, with rows 1500 twips apart; for example i = 9
        // gives x = 2100 and y = 1800. The 44 shape numbers fill rows 0 to 5.
        const double x = 300 + (i % 8) * 1800, y = 300 + (i / 8) * 1500;
        CanvasNode* n = kit::Box(c, x, y, 1350, 800, RGB(221, 235, 247));
        n->setShape(shapes[i]);
        n->setBorderColor(RGB(31, 78, 121));
        n->setDescription(QString::number(shapes[i]));
        // The label starts 150 twips left of the figure and is 300 twips wider, so it is centred
        // under it. Index i picks the name because ShapeNames lists the names in the same order as
        // ShapeNumbers lists the numbers.
        CanvasNode* label = kit::Label(c, x - 150, y + 850, 1650, kit::ShapeNames()[i]);
        label->setFont(small);
    }
    // The arrow section starts below the six rows of shapes, plus a 300-twip gap.
    const double arrowsTop = 300 + 6 * 1500 + 300;
    for (int kind = 0; kind <= 32; ++kind) {
        // Kinds 0 to 32 fill three columns 4800 twips apart and 11 rows 600 twips apart; stylesTop
        // counts exactly those 11 rows.
        const double x = 300 + (kind % 3) * 4800, y = arrowsTop + (kind / 3) * 600;
        CanvasNode* a = kit::Box(c, x, y, 150, 150, RGB(200, 200, 200));
        CanvasNode* b = kit::Box(c, x + 2700, y, 150, 150, RGB(200, 200, 200));
        a->setShape(0);
        b->setShape(0);
        CanvasLink* l = c.AddLink(a, b);
        l->setArrowDest(kind);
        l->setArrowSizeDest(2);
        l->setLineColor(RGB(31, 78, 121));
        // The 300-twip-high label starts 75 twips above the 150-twip box, so its middle lines up
        // with the link. It sits 150 twips right of the destination box.
        CanvasNode* label = kit::Label(c, x + 3000, y - 75, 1500, QStringLiteral("arrow %1").arg(kind));
        label->setAlignment(1);
        label->setFont(small);
    }
    const double stylesTop = arrowsTop + 11 * 600 + 300;
    for (int style = 0; style <= 14; ++style) {
        // The 15 styles fill five columns 2900 twips apart and three rows 2400 twips apart. Each
        // destination box sits diagonally below and right of its origin, so every route has to
        // bend.
        const double x = 300 + (style % 5) * 2900, y = stylesTop + (style / 5) * 2400;
        CanvasNode* a = kit::Box(c, x, y, 700, 450, RGB(226, 239, 218));
        CanvasNode* b = kit::Box(c, x + 1800, y + 1500, 700, 450, RGB(226, 239, 218));
        a->setDescription(QStringLiteral("style %1").arg(style));
        a->setFont(small);
        CanvasLink* l = c.AddLink(a, b);
        l->setStyle(style);
        // Odd styles also get source arrow 1, so both ends can be seen.
        l->setArrowSource(style % 2 ? 1 : 0);
        // These three styles get two stored bend points between the existing first and last
        // points, which stay as they are.
        if (style == 0 || style == 1 || style == 14)
            l->setPoints({l->Points().first(), QPointF(x + 1900, y + 300), QPointF(x + 600, y + 1300), l->Points().last()});
    }
    // Line styles, widths, jumps, shadows and texts.
    const double extrasTop = stylesTop + 3 * 2400 + 300;
    for (int drawStyle = 0; drawStyle <= 6; ++drawStyle) {
        CanvasNode* a = kit::Box(c, 300 + drawStyle * 2000, extrasTop, 1300, 600, RGB(255, 242, 204));
        a->setDrawStyle(drawStyle);
        // Draw style 6 is drawn four wide so its line can be seen. The shadow number cycles
        // through 0 to 4, so styles 5 and 6 take shadows 0 and 1 again.
        a->setDrawWidth(drawStyle == 6 ? 4 : 1);
        a->setShadow(drawStyle % 5);
        a->setDescription(QStringLiteral("draw %1, shadow %2").arg(drawStyle).arg(drawStyle % 5));
        a->setFont(small);
    }
    // The two vertical red links at x 2000 and 4000 run from extrasTop + 900 to about extrasTop +
    // 3000. The three horizontal links, from x 800 to 5200 at extrasTop + 1300 to + 2300,
    // therefore each cross both verticals and show their jump style twice.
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
        // Only the link with jump style 2 is also oriented.
        l->setOriented(jump == 2);
    }
}

}

// Each slot with a matching _data slot runs once per row that the data slot adds, and reads the
// row's columns through QFETCH.
class TestCanvasRenderer : public QObject {
    Q_OBJECT
private slots:
    // Known shapes must cover at least 30% of their box. The numbers -1, 16, 49 and 78 lie just
    // outside the two known ranges (0 to 15 and 50 to 77), and must cover 90%, so they must be
    // drawn close to the whole box.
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
        // At zoom 100 a pixel is 15 twips, so this box covers pixels 10 to 110 across and 10 to 70
        // down: the QRect below.
        CanvasNode* n = kit::Box(c, 150, 150, 1500, 900, RGB(255, 0, 0));
        n->setShape(shape);
        const QImage image = kit::Render(c, index, QSize(130, 90));
        const QRect box(10, 10, 100, 60);
        // For example, least 0.3 requires at least 1800 of the 6000 pixels to be red. The strips
        // checked next leave a two-pixel band, rows 8 to 71 and columns 8 to 111, where red is
        // allowed.
        QVERIFY2(kit::CountColor(image, box, Red) >= least * box.width() * box.height(), "too little of the box is filled");
        // Nothing beyond the box and its one-pixel border.
        QCOMPARE(kit::CountColor(image, QRect(0, 0, 130, 8), Red) + kit::CountColor(image, QRect(0, 72, 130, 18), Red)
                     + kit::CountColor(image, QRect(0, 0, 8, 90), Red) + kit::CountColor(image, QRect(112, 0, 18, 90), Red),
                 0);
    }

    // Each row claims that a shape with this orientation draws pixel for pixel the same as another
    // shape with orientation 0. The rows show that one step turns a quarter clockwise (east to
    // south, north to east), that symmetric shapes do not change, and that 4 comes back round to
    // 0.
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
        // The box is offset from the image corner and is wider than tall. A turn that rotated the
        // box itself, instead of the figure inside it, would then fail both checks.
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
        // All routes run from (0, 0) to (1000, 500). Corners at the midpoint use x = 500 or y =
        // 250, depending on which segment is the middle one.
        QTest::newRow("V H") << 2 << none << QList<QPointF>{{0, 500}};
        QTest::newRow("H V") << 3 << none << QList<QPointF>{{1000, 0}};
        QTest::newRow("V H V") << 4 << none << QList<QPointF>{{0, 250}, {1000, 250}};
        QTest::newRow("H V H") << 5 << none << QList<QPointF>{{500, 0}, {500, 500}};
        QTest::newRow("H V H V") << 7 << none << QList<QPointF>{{500, 0}, {500, 250}, {1000, 250}};
        // Four stored points, as many as this style needs, are taken as the route, so the stored
        // corners at x = 700 are kept.
        QTest::newRow("H V H with its corners stored")
            << 5 << QList<QPointF>{{0, 0}, {700, 0}, {700, 500}, {1000, 500}} << QList<QPointF>{{700, 0}, {700, 500}};
        // Three points are too few for H V H, so the stored bend is ignored and the midpoint
        // corners are used instead.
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
        // The boxes lie far apart on a diagonal, so every style has to bend to join them.
        CanvasNode* b = kit::Box(c, 6000, 4000, 1000, 600);
        CanvasLink* l = c.AddLink(a, b);
        l->setStyle(style);
        // The bend lies well off the straight line between the two boxes, so passing through it is
        // not an accident.
        const QPointF bend(5000, 500);
        // Orthogonal styles work out their corners themselves, so only the other styles get the
        // stored bend.
        if (!IsOrthogonalStyle(style))
            l->setPoints({l->Points().first(), bend, l->Points().last()});
        const QPolygonF route = LinkRoute(*l);
        // It starts on the origin's outline and ends on the destination's.
        auto onEdge = [](const QRectF& r, const QPointF& p) {
            // d is the distance from p to the nearest side line. Together with the one-twip margin
            // on the rectangle, this accepts only points within one twip of the outline.
            const double d = std::min({std::abs(p.x() - r.left()), std::abs(p.x() - r.right()), std::abs(p.y() - r.top()),
                                        std::abs(p.y() - r.bottom())});
            return r.adjusted(-1, -1, 1, 1).contains(p) && d < 1;
        };
        QVERIFY(onEdge(a->bounds(), route.first()));
        QVERIFY(onEdge(b->bounds(), route.last()));
        if (IsOrthogonalStyle(style)) {
            // An orthogonal route has exactly the style's number of segments, and each segment
            // keeps either x or y unchanged.
            QCOMPARE(route.size() - 1, OrthogonalSegments(style));
            for (int i = 0; i + 1 < route.size(); ++i)
                QVERIFY(route[i].x() == route[i + 1].x() || route[i].y() == route[i + 1].y());
        } else {
            // A polyline and a spline pass through the bend; a Bezier curve only bends towards it.
            const double reach = DistanceToLine(route, bend);
            // Style 1 is the Bezier curve, which must stay more than 100 twips from the bend.
            // Every other free style must pass within one twip of it.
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
        // The origin box has its centre at (1000, 500) and half axes of 1000 and 500 twips, which
        // the check below divides by.
        CanvasNode* a = kit::Box(c, 0, 0, 2000, 1000);
        CanvasNode* b = kit::Box(c, 5000, 3000, 600, 600);
        a->setShape(shape);
        CanvasLink* l = c.AddLink(a, b);
        const QPointF end = LinkRoute(*l).first();
        // dx and dy are the end's offsets from the centre in half axes. For example, the point
        // (2000, 500) gives dx = 1 and dy = 0.
        const double dx = std::abs(end.x() - 1000) / 1000, dy = std::abs(end.y() - 500) / 500;
        // On an ellipse, dx² + dy² is 1; on a losange, |dx| + |dy| is 1. A 2% error is allowed
        // either way.
        const double along = shape == 0 ? dx * dx + dy * dy : dx + dy;
        QVERIFY2(std::abs(along - 1) < 0.02, qPrintable(QString::number(along)));
        // A locked end stays where it was put, inside the box or not.
        l->setPointLockA(true);
        // The locked end at (300, 200) lies inside the origin box, but it must stay there instead
        // of being moved out to the outline.
        l->setPoints({QPointF(300, 200), l->Points().last()});
        QCOMPARE(LinkRoute(*l).first(), QPointF(300, 200));
    }

    void everyArrowKindDrawsAHead_data()
    {
        QTest::addColumn<int>("kind");
        // Kind 0 is the plain line that each kind is compared with, so the rows start at 1.
        for (int k = 1; k <= 32; ++k)
            QTest::addRow("kind %d", k) << k;
    }
    void everyArrowKindDrawsAHead()
    {
        QFETCH(int, kind);
        // The link runs left to right along pixel row 50 (750 twips), and the destination box
        // starts at pixel 200. The crop takes pixels 150 to 197 across and 20 to 79 down, so it
        // covers the head but not the box.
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
        // A plain end at size 1 is the reference; any kind must change at least one pixel of it.
        const QImage plain = endOf(0, 1);
        QVERIFY(endOf(kind, 1) != plain);
        // A bigger size draws a bigger head.
        auto reach = [](const QImage& head) {
            // reach is the height, in pixels, from the first to the last row holding a pixel that
            // is not near white. With no such pixel, it comes out negative.
            int top = head.height(), bottom = -1;
            for (int y = 0; y < head.height(); ++y)
                for (int x = 0; x < head.width(); ++x)
                    if (!kit::Near(head.pixelColor(x, y), White, 60)) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return bottom - top;
        };
        // Size 2 must reach further up and down than size 0 for the same kind.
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
        // The blue link runs down pixel column 100 and the red one along pixel row 100 (1500 twips
        // each), so they cross at pixel (100, 100).
        CanvasNode* top = kit::Box(c, 1350, 0, 300, 300);
        CanvasNode* bottom = kit::Box(c, 1350, 2700, 300, 300);
        CanvasLink* below = c.AddLink(top, bottom);
        below->setLineColor(RGB(0, 0, 255));
        // Neither link has a head, so only the lines can show at the probes.
        below->setArrowDest(0);
        CanvasNode* left = kit::Box(c, 0, 1350, 300, 300);
        CanvasNode* right = kit::Box(c, 2700, 1350, 300, 300);
        CanvasLink* over = c.AddLink(left, right);
        over->setLineColor(RGB(255, 0, 0));
        over->setArrowDest(0);
        over->setJumpStyle(jump);
        const QImage image = kit::Render(c, index, QSize(200, 200));
        // The red link is added last, so it shows at the crossing with no jump. An arch or a break
        // leaves the blue line showing there.
        QVERIFY(kit::Near(image.pixelColor(100, 100), atCrossing));
        // The strip covers rows 93 to 96 and columns 95 to 105, just above the crossing. The wide
        // tolerance of 200 counts any reddish pixel, and only an arch may put red there.
        QCOMPARE(kit::CountColor(image, QRect(95, 93, 11, 4), Red, 200) > 0, archAbove);
    }

    void theLookOfANode_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("expected");
        // (60, 40) is inside the node's pixels 10 to 110 by 10 to 70; (10, 40) lies on its left
        // border.
        QTest::newRow("fill") << "" << QPoint(60, 40) << Green;
        QTest::newRow("border") << "" << QPoint(10, 40) << QColor(0, 0, 0);
        QTest::newRow("transparent shows what lies under") << "transparent" << QPoint(60, 40) << White;
        QTest::newRow("draw style 5 has no border") << "no line" << QPoint(10, 40) << Green;
        QTest::newRow("hidden") << "hidden" << QPoint(60, 40) << White;
        // Shadow 1 falls below and to the right of the node, just past its corner at (110, 70);
        // shadow 3 falls above and to the left.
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
        // The failure message gives the colour actually found.
        QVERIFY2(kit::Near(image.pixelColor(probe), expected, 60), qPrintable(image.pixelColor(probe).name()));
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
        // Four boxes, wide, tall, square and very flat, each at four turns, cover the ways a text
        // box can get out of a thin figure.
        for (const QRectF& box : {QRectF(0, 0, 100, 60), QRectF(0, 0, 60, 100), QRectF(0, 0, 80, 80), QRectF(0, 0, 200, 40)})
            for (int turn = 0; turn < 4; ++turn) {
                const NodeShape s = MakeNodeShape(shape, turn, box);
                // Its corners may touch the outline.
                QVERIFY2(s.outline.contains(s.textBox.adjusted(0.5, 0.5, -0.5, -0.5)),
                         qPrintable(QStringLiteral("%1 x %2 turned %3").arg(box.width()).arg(box.height()).arg(turn)));
            }
    }

    void picturesSitWherePicturePosSays_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("autoSize");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        // pos / 3 picks the column (0 first, then 2, then 1) and pos % 3 picks the row. For
        // example, pos 4 expects column 2 and row 1, and pos 6 expects column 1 and row 0.
        const int columns[] = {0, 2, 1};
        for (int p = 0; p <= 8; ++p)
            QTest::addRow("pos %d", p) << p << 0 << columns[p / 3] << p % 3;
        // With auto size 1 the picture is stretched over the whole node, so its ink centres in the
        // middle cell.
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
        // 3000 by 1800 twips is the whole 200 by 120 pixel image, so each third of the node is a
        // third of the image.
        CanvasNode* n = kit::Box(c, 0, 0, 3000, 1800);
        n->setPicture(SolidPicture(QSize(30, 20), Red));
        n->setPicturePos(pos);
        n->setAutoSize(autoSize);
        const QImage image = kit::Render(c, index, QSize(200, 120));
        // The ink centre is searched for two pixels inside the edges, so the node's border is not
        // counted.
        const QPointF at = InkCentre(image, QRect(2, 2, 196, 116), Red);
        QCOMPARE(Third(at.x()), column);
        QCOMPARE(Third(at.y()), row);
        const int area = kit::CountColor(image, QRect(0, 0, 200, 120), Red);
        // A stretched picture must cover more than 190 by 110 pixels. Otherwise it keeps its own
        // 30 by 20 pixels, within 60 pixels either way.
        QVERIFY(autoSize == 1 ? area > 190 * 110 : std::abs(area - 30 * 20) < 60);
    }

    void autoSizeFitsThePictureOrTheText()
    {
        CanvasModel c;
        CanvasNode* n = kit::Box(c, 300, 450, 600, 300);
        n->setPicture(SolidPicture(QSize(80, 40), Red));
        QCOMPARE(AutoSizedBounds(*n), n->bounds()); // no auto size
        n->setAutoSize(2);
        // Auto size 2 fits the picture: 15 twips per pixel plus 30 twips, which gives 1230 by 630
        // for an 80 by 40 picture. The top left corner stays where it was.
        QCOMPARE(AutoSizedBounds(*n), QRectF(300, 450, 80 * 15 + 30, 40 * 15 + 30));
        n->setAutoSize(3);
        n->setDescription("A rather long line of text\r\nand a second");
        const QRectF fitted = AutoSizedBounds(*n);
        QCOMPARE(fitted.topLeft(), QPointF(300, 450));
        // The fitted height must exceed two lines of 8.25 points at 20 twips per point, which is
        // 330 twips.
        QVERIFY(fitted.width() > 1500 && fitted.height() > 2 * 8.25 * 20);
        // The text then fits: drawn at that size, nothing of it is cut off.
        n->setBounds(fitted);
        n->setForeColor(RGB(0, 0, 255));
        CanvasIndex index(c);
        const QImage image = kit::Render(c, index, QSize(400, 200));
        // The bounds' bottom is turned into pixels. Blue text must appear above it, and none may
        // appear two or more pixels below it or right of the right edge.
        const int bottom = int(fitted.bottom() / 15);
        QVERIFY(kit::CountColor(image, QRect(0, 0, 400, bottom), Blue, 200) > 0);
        QCOMPARE(kit::CountColor(image, QRect(0, bottom + 2, 400, 200), Blue, 200), 0);
        QCOMPARE(kit::CountColor(image, QRect(int(fitted.right() / 15) + 2, 0, 400, 200), Blue, 200), 0);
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
        // Detail level Interactive is the one used for drawing on screen.
        RenderOptions screen;
        screen.detail = RenderOptions::Detail::Interactive;
        auto paint = [&](const CanvasRenderer& renderer) {
            QImage image(QSize(240, 140), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            renderer.paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), QRectF(0, 0, 240, 140), screen);
            return image;
        };
        // The same renderer draws before and after the change, so anything it kept from the first
        // paint must follow the change.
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
        // A renderer made after the change draws the reference picture.
        QCOMPARE(after, paint(CanvasRenderer(c, index)));
    }

    void gridLinesInTheGridColour()
    {
        CanvasModel c;
        CanvasIndex index(c);
        c.setGridLines(true);
        c.setColorOption(RGB(255, 0, 0));
        // Grid lines are drawn in the colour option. The assertions below check only that the
        // lines show, not what style 2 means.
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
        // The hidden red node lies below and to the left of the green one. It must not stretch the
        // picture area, since the size asserted is that of the green node alone.
        kit::Box(c, 600, 4500, 900, 600, RGB(255, 0, 0))->setHidden(true);
        const QRectF area = CanvasPictureArea(c);
        const QImage picture = CanvasPictureImage(c);
        // The visible items with a margin of ten pixels, at zoom 100.
        QCOMPARE(picture.size(), QSize(100 + 2 + 20, 60 + 2 + 20));
        // The node's centre, taken relative to the picture area's corner, is divided by 15 to give
        // a picture pixel.
        const QPointF centre = (n->bounds().center() - area.topLeft()) / 15;
        QVERIFY(kit::Near(picture.pixelColor(centre.toPoint()), Green));
        // (2, 2) lies in the margin, which must show the diagram's back colour.
        QVERIFY(kit::Near(picture.pixelColor(2, 2), QColor(255, 255, 224)));
        // The view gives the same picture.
        CanvasView view(&c);
        QCOMPARE(view.GetPicture(), picture);
    }

    void aBackgroundPictureIsTiledFromTheOrigin()
    {
        CanvasModel c;
        CanvasIndex index(c);
        // The 20 by 20 tile has a red top-left quarter and is white elsewhere.
        QImage tile(20, 20, QImage::Format_RGB32);
        tile.fill(Qt::white);
        QPainter(&tile).fillRect(0, 0, 10, 10, Qt::red);
        c.setPicture(CanvasPicture::fromImage(tile));
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        // The origin sits 150 twips, ten pixels, to the right.
        CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(150, 0), 100, 100), QRectF(0, 0, 60, 60), {});
        p.end();
        // Scrolled ten pixels to the right, the view starts in the white half of the first tile.
        QVERIFY(kit::Near(image.pixelColor(5, 5), White));
        // Pixel 15 is diagram x 25, which is 5 in the second tile: red. (35, 45) is diagram (45,
        // 45), which is (5, 5) in its tile: red again.
        QVERIFY(kit::Near(image.pixelColor(15, 5), Red));
        QVERIFY(kit::Near(image.pixelColor(35, 45), Red));
    }

    void anSvgFileOfTheDiagram()
    {
        CanvasModel c;
        kit::Box(c, 3000, 1500, 1500, 900, RGB(0, 160, 0));
        QTemporaryDir dir;
        const QString path = dir.filePath("slice.svg");
        // Mode 0 writes the picture to the file as SVG; mode 1 is tested below with the clipboard.
        SaveCanvasImage(c, 0, path);
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        // The SVG view box has the same pixel size as the image picture, so both show the same
        // area.
        QCOMPARE(svg.viewBox().size(), CanvasPictureImage(c).size());
        QImage drawn(svg.viewBox().size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        QPainter p(&drawn);
        svg.render(&p);
        p.end();
        QVERIFY(kit::Near(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), Green));
        // A directory that does not exist gives PathNotFound, and mode 2 gives
        // InvalidProcedureCall.
        QCOMPARE(ErrorOf([&] { SaveCanvasImage(c, 0, dir.filePath("missing/slice.svg")); }).Number, ErrNo::PathNotFound);
        QCOMPARE(ErrorOf([&] { SaveCanvasImage(c, 2, path); }).Number, ErrNo::InvalidProcedureCall);
    }

    void thePngPictureIsTheImage()
    {
        // Large enough for the PNG to be drawn in several bands of a few megabytes; shapes, texts,
        // shadows and links across the bands' edges.
        CanvasModel c;
        for (int i = 0; i < 40; ++i) {
            // Nodes 3000 twips apart make the picture about 8000 pixels wide; each node's red
            // share cycles from 0 to 200.
            CanvasNode* n = kit::Box(c, i * 3000.0, (i % 7) * 2100.0, 2400, 1700, RGB(40 * (i % 6), 160, 200));
            n->setShape(i % 16);
            n->setShadow(i % 3);
            n->setDescription(QStringLiteral("node %1 with a longer text").arg(i));
            // The links chain each node to the one before it, so some of them cross band edges.
            if (i > 0)
                c.AddLink(c.nodeAt(i - 1), n)->setText(QStringLiteral("link %1").arg(i));
        }
        const QImage image = CanvasPictureImage(c);
        QVERIFY(image.width() > 7500 && image.height() > 900);
        QImage png;
        // The PNG is asked for at 192 dots per inch; the dots-per-metre check below expects 192 /
        // 0.0254, about 7559.
        QVERIFY(png.loadFromData(CanvasPicturePng(c, {}, 192), "PNG"));
        // Slanted hairlines cut at a band's edge are smoothed a shade differently along their way.
        QCOMPARE(png.size(), image.size());
        int differ = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (png.pixel(x, y) != image.pixel(x, y)) {
                    // A differing pixel may be off by at most 100 in summed channel distance, and
                    // fewer than one pixel in 500 may differ at all.
                    QVERIFY(kit::Near(png.pixelColor(x, y), image.pixelColor(x, y), 100));
                    ++differ;
                }
        QVERIFY2(differ * 500 < image.width() * image.height(), qPrintable(QString::number(differ)));
        QCOMPARE(png.dotsPerMeterX(), int(std::lround(192 / 0.0254)));
        // At a size of its own, as a report draws it.
        QVERIFY(png.loadFromData(CanvasPicturePng(c, QSize(300, 40)), "PNG"));
        // Both pictures are turned to RGB32 so that only their pixels are compared, not their
        // formats.
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), CanvasPictureImage(c, QSize(300, 40)).convertToFormat(QImage::Format_RGB32));
    }

    void picturesKeepEveryDetail()
    {
        // Far apart, so that the picture is drawn small: texts and arrow heads a fraction of a
        // pixel, which the view leaves out at such a zoom.
        CanvasModel c;
        constexpr int Pairs = 6;
        for (int i = 0; i < Pairs; ++i) {
            // Pairs 600000 twips apart span over 200000 pixels at zoom 100, so the picture has to
            // be scaled down to the 8000-pixel width asserted below.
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
        // A stack of fills inherited through nested groups, starting with none. A path without a
        // fill of its own takes the fill of the group it lies in.
        QStringList fills{"none"};
        QXmlStreamReader svg(&file);
        while (!svg.atEnd()) {
            svg.readNext();
            if (svg.isEndElement() && svg.name() == QLatin1String("g"))
                fills.removeLast();
            if (!svg.isStartElement())
                continue;
            const QString fill = svg.attributes().value("fill").toString();
            // Only a filled path in the line colour RGB(200, 0, 0), written as #c80000, counts as
            // a head. Exactly one such path per link is expected.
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
        // Both lists are sorted, so the order in which texts are written does not matter.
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
        // With 20 nodes the SVG is over 4096 bytes, so every cut falls well inside it.
        QVERIFY(size > 4096);
        // The limit is 0 bytes, half the SVG's size, or all of it but ten bytes.
        const rlim_t limit = cut == "start" ? 0 : cut == "middle" ? rlim_t(size / 2) : rlim_t(size - 10);
        AppError e;
        WithFileSizeLimit(limit, [&] { e = ErrorOf([&] { view.SaveImage(0, 0, path); }); });
        // Each cut must fail with error 75 and leave the old bytes as they were. The file list,
        // including hidden files, must hold only slice.svg, so no partial file is left behind.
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
        // Mode 1 takes no path and puts the picture on the clipboard.
        SaveCanvasImage(c, 1, QString());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // The clipboard must hold both a PNG and an SVG of the picture.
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
        // Only selected items are copied, so only the green node is selected.
        copied->setIsSelected(true);
        const std::unique_ptr<QMimeData> data = CopiedItemsData(c);
        // The canvas format in the copied data must be exactly what Copy gives.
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
        // Paste reads the canvas format back, taking the data from the clipboard and not from the
        // earlier object.
        QVERIFY(target.Paste(QGuiApplication::clipboard()->mimeData()->data(CanvasModel::MimeType)));
        QCOMPARE(target.nodeCount(), 1);
        QCOMPARE(target.nodeAt(0)->FillColor(), RGB(0, 160, 0));
    }

    void aGiantItemStaysCheap()
    {
        // Sizes come from files; one absurd node must not stall drawing or hit tests.
        CanvasModel c;
        CanvasIndex index(c);
        // The giant node starts at the origin and covers the whole view. The small red node is
        // added after it and is drawn over it.
        CanvasNode* giant = kit::Box(c, 0, 0, 1e9, 1e9, RGB(0, 160, 0));
        CanvasNode* small = kit::Box(c, 1500, 1500, 1500, 900, RGB(255, 0, 0));
        c.AddLink(small, giant)->setText("to the giant");
        const QImage image = kit::Render(c, index, QSize(200, 200));
        // (50, 180) is diagram (750, 2700), outside the small node's pixels 100 to 200 by 100 to
        // 160, so the giant shows. (150, 135) lies inside the small node.
        QVERIFY(kit::Near(image.pixelColor(50, 180), Green));
        QVERIFY(kit::Near(image.pixelColor(150, 135), Red));
        // Where both nodes cover the point, the hit test returns the small node, which is above
        // the giant.
        QCOMPARE(index.nodeAt(QPointF(2000, 2000)), small);
        QCOMPARE(index.nodeAt(QPointF(5e8, 5e8)), giant);
        const QImage picture = CanvasPictureImage(c);
        // The picture stays within 8000 pixels each way, however large the node is.
        QVERIFY(picture.width() <= 8000 && picture.height() <= 8000);
    }

    void aGalleryOfEveryShapeArrowAndStyle()
    {
        CanvasModel c;
        BuildGallery(c);
        const QImage picture = CanvasPictureImage(c);
        // The gallery is written next to the test binary, where it can be looked at.
        const QString path = QStringLiteral(QM_TEST_BINARY_DIR "/canvas-gallery.png");
        QVERIFY(picture.save(path));
        qInfo("The gallery: %s", qPrintable(path));
        QVERIFY(picture.width() > 900 && picture.height() > 1500);
        // A few pixels: the first figure's fill beside its number, the line of the first arrow,
        // and the background between them.
        const QPointF origin = CanvasPictureArea(c).topLeft();
        // at turns diagram twips into picture pixels, relative to the picture area's corner.
        auto at = [&](double x, double y) { return ((QPointF(x, y) - origin) / 15).toPoint(); };
        // x = 1275 is 300 twips right of the first figure's centre at 975, which is beside its
        // number. The tolerance is tight, at 12.
        QVERIFY(kit::Near(picture.pixelColor(at(300 + 1350 / 2 + 300, 300 + 400)), QColor(221, 235, 247), 12));
        const double arrowsTop = 300 + 6 * 1500 + 300;
        // The first arrow runs from x 450 to 3000 along arrowsTop + 75, so x = 1725 lies midway
        // along the line. A 3 by 3 pixel window allows for rounding.
        const QPoint line = at(1725, arrowsTop + 75);
        QVERIFY(kit::CountColor(picture, QRect(line - QPoint(1, 1), QSize(3, 3)), QColor(31, 78, 121), 30) > 0);
        // arrowsTop + 300 lies between the first and second arrow rows (the next row starts at +
        // 600), so it shows the white background.
        QVERIFY(kit::Near(picture.pixelColor(at(1725, arrowsTop + 300)), White, 12));
    }
};

QM_TEST_MAIN(TestCanvasRenderer)
#include "test_canvasrenderer.moc"
