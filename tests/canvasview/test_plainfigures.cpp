// Nodes and links small on screen, which the view draws plainly: the same pixels as the painter
// draws for them, in their colours and drawing order, also through a clip.
#include "CanvasRenderer.h"
#include "NodeShapes.h"
#include "TestMain.h"
#include "ViewTestKit.h"

#include <QPaintEngine>
#include <QPicture>
#include <QRegion>

namespace {
const QColor Red(255, 0, 0), Green(0, 160, 0), Blue(0, 0, 255);
}

class TestPlainFigures : public QObject {
    Q_OBJECT
private slots:
    void smallItemsKeepTheirColoursAndTheirOrder()
    {
        // At zoom 10 on screen, nodes a few pixels wide are drawn plainly and hairlines of one
        // colour together; what lies on top stays on top.
        CanvasModel c;
        CanvasIndex index(c);
        CanvasNode* a = kit::Box(c, 1500, 6000, 1500, 1500, RGB(255, 255, 0));
        a->setShape(1);
        CanvasNode* b = kit::Box(c, 9000, 6000, 1500, 1500);
        c.AddLink(a, b)->setLineColor(RGB(0, 0, 255));
        CanvasNode* over = kit::Box(c, 5250, 6150, 1200, 1200, RGB(0, 160, 0));
        over->setShape(0);
        CanvasNode* e = kit::Box(c, 5100, 1500, 1500, 1500);
        CanvasNode* f = kit::Box(c, 5100, 10500, 1500, 1500);
        c.AddLink(e, f)->setLineColor(RGB(255, 0, 0));
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        RenderOptions screen;
        screen.detail = RenderOptions::Detail::Interactive;
        CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), 10, 10), QRectF(0, 0, 100, 100), screen);
        p.end();
        QVERIFY(kit::Near(image.pixelColor(15, 45), QColor(255, 255, 0)));  // a's fill
        QVERIFY(kit::Near(image.pixelColor(10, 45), QColor(0, 0, 0)));     // a's border
        QVERIFY(kit::Near(image.pixelColor(27, 45), Blue));                 // the first link
        QVERIFY(kit::Near(image.pixelColor(37, 45), Green));                // the node over it
        QVERIFY(kit::Near(image.pixelColor(39, 45), Red));                  // the link over the node
        QVERIFY(kit::Near(image.pixelColor(39, 25), Red));
    }

    void smallFiguresLookAsThePainterDrawsThem_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 6") << 6.0;
        QTest::newRow("zoom 9") << 9.0;
        QTest::newRow("zoom 13") << 13.0;
        QTest::newRow("zoom 19") << 19.0;
    }
    void smallFiguresLookAsThePainterDrawsThem()
    {
        QFETCH(double, zoom);
        // Every shape in every line style, turned and transparent, at sizes and places that land
        // their corners on pixel corners and centres, a few of them overlapping, all drawn plainly.
        CanvasModel c;
        const QList<int> shapes = kit::ShapeNumbers();
        for (int i = 0; i < shapes.size(); ++i)
            for (int look = 0; look < 8; ++look) {
                CanvasNode* n = kit::Box(c, 150 + look * 1450 + i % 3 * 37, 150 + i * 1000 + look % 2 * 23,
                                         1300 + look * 31 + (look == 7) * 300, 800 + i % 4 * 41, RGB(40 * look, 200, 255 - 6 * i));
                n->setShape(shapes[i]);
                n->setShapeOrientation(look % 4);
                n->setDrawStyle(look % 7);
                n->setBorderColor(RGB(120, 0, 6 * i));
                n->setTransparent(look == 5);
            }
        CanvasIndex index(c);
        const QSize size = (QSizeF(12500, 1000.0 * shapes.size() + 500) * zoom / 1500).toSize();
        const CanvasMapping map = CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom);
        RenderOptions screen;
        screen.detail = RenderOptions::Detail::Interactive;
        QImage direct(size, QImage::Format_RGB32);
        {
            QPainter p(&direct);
            CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), size), screen);
        }
        // The same paint recorded and played back: the painter draws every figure itself.
        QPicture recorded;
        {
            QPainter p(&recorded);
            CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), size), screen);
        }
        QImage drawn(size, QImage::Format_RGB32);
        drawn.fill(Qt::black);
        {
            QPainter p(&drawn);
            p.drawPicture(0, 0, recorded);
        }
        QCOMPARE(direct, drawn);
    }

    void aClippedPaintChangesNothingOutsideTheClip_data()
    {
        QTest::addColumn<bool>("system");
        QTest::newRow("the painter's clip") << false;
        QTest::newRow("the clip of a widget's paint") << true;
    }
    void aClippedPaintChangesNothingOutsideTheClip()
    {
        QFETCH(bool, system);
        // Small figures of every shape over the whole target, painted through a clip of two parts
        // (as a widget's paint is clipped to the parts to be painted): the rest keeps its colour,
        // the parts show what a full paint shows there.
        CanvasModel c;
        for (int i = 0; i < 60; ++i) {
            CanvasNode* n = kit::Box(c, 150 + i % 10 * 1500, 150 + i / 10 * 1000, 1300, 800, RGB(255, 200, 0));
            n->setShape(kit::ShapeNumbers()[i % kit::ShapeNumbers().size()]);
        }
        CanvasIndex index(c);
        const CanvasMapping map = CanvasMapping::atZoom(QPointF(0, 0), 15, 15);
        RenderOptions screen;
        screen.detail = RenderOptions::Detail::Interactive;
        const QSize size(160, 70);
        QImage full(size, QImage::Format_RGB32);
        {
            QPainter p(&full);
            CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), size), screen);
        }
        const QRegion parts = QRegion(10, 10, 60, 40) + QRegion(90, 30, 50, 30);
        QImage part(size, QImage::Format_RGB32);
        part.fill(Qt::magenta);
        if (system)
            part.paintEngine()->setSystemClip(parts);
        {
            QPainter p(&part);
            if (!system)
                p.setClipRegion(parts);
            CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), size), screen);
        }
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(part.pixelColor(x, y), parts.contains(QPoint(x, y)) ? full.pixelColor(x, y) : QColor(Qt::magenta));
    }

    void smallFiguresArePixelForPixelThePaintersFigure_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("drawStyle");
        QTest::addColumn<int>("penStyle");
        QTest::addColumn<bool>("transparent");
        // A line along the edge, or none, takes the pixels worked out for the figure's shape: every
        // shape. A line inside the frame is drawn as one along the edge at this size, and a dashed
        // line by the painter along any outline alike: a box, an ellipse and a triangle show them.
        const std::pair<int, Qt::PenStyle> figures[] = {{0, Qt::SolidLine}, {5, Qt::NoPen}};
        const std::pair<int, Qt::PenStyle> others[] = {{6, Qt::SolidLine},  {1, Qt::DashLine},       {2, Qt::DotLine},
                                                       {3, Qt::DashDotLine}, {4, Qt::DashDotDotLine}};
        for (int shape : kit::ShapeNumbers()) {
            std::vector<std::pair<int, Qt::PenStyle>> styles(std::begin(figures), std::end(figures));
            if (shape == 0 || shape == 1 || shape == 4)
                styles.insert(styles.end(), std::begin(others), std::end(others));
            for (const auto& [drawStyle, pen] : styles)
                for (bool transparent : {false, true})
                    QTest::addRow("shape %d, DrawStyle %d%s", shape, drawStyle, transparent ? ", transparent" : "")
                        << shape << drawStyle << int(pen) << transparent;
        }
    }
    void smallFiguresArePixelForPixelThePaintersFigure()
    {
        QFETCH(int, shape);
        QFETCH(int, drawStyle);
        QFETCH(int, penStyle);
        QFETCH(bool, transparent);
        // Nodes of the shape less than 16 pixels across on screen, of several sizes and turns, with
        // a thin and a two-pixel line, their edges on, between and half-way between pixels.
        const double sizes[][2] = {{2.6, 3.2}, {4, 4}, {5.5, 9}, {8, 6.3}, {11, 11}, {12.7, 7.5}, {15, 15}, {15.9, 10}};
        const double offsets[][2] = {{0, 0}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 0.3}};
        const QColor fill(255, 200, 0), border(0, 0, 160);
        CanvasModel c;
        std::vector<QRectF> boxes;
        for (int i = 0; i < 64; ++i) {
            const auto [width, height] = sizes[i % 8];
            const auto [dx, dy] = offsets[i / 8 % 4];
            boxes.emplace_back(i % 8 * 20 + 2 + dx, i / 8 * 20 + 2 + dy, width, height);
            CanvasNode* n = kit::Box(c, boxes[i].left() * 15, boxes[i].top() * 15, width * 15, height * 15, RGB(255, 200, 0));
            n->setShape(shape);
            n->setShapeOrientation(i % 4);
            n->setDrawStyle(drawStyle);
            n->setDrawWidth(i >= 32 ? 2 : 0);
            n->setBorderColor(RGB(0, 0, 160));
            n->setTransparent(transparent);
        }
        CanvasIndex index(c);
        // One renderer paints every view, as a view's renderer paints again and again.
        CanvasRenderer renderer(c, index);
        // On a screen's pixels, with the view scrolled so that figures cross its edges or end just
        // on them, drawn a few pixels along (as a widget is, in its window), and on a screen of two
        // pixels a unit.
        struct View {
            const char* name;
            QPointF scrolled;
            int side;
            QPoint along;
            double ratio;
        };
        for (const View& view : {View{"whole", {0, 0}, 160, {0, 0}, 1}, View{"across the edges", {10.4, 12.6}, 140, {0, 0}, 1},
                                 View{"to the edges", {3, 3}, 155, {0, 0}, 1}, View{"along", {0, 0}, 160, {7, -9}, 1},
                                 View{"two pixels a unit", {0, 0}, 160, {0, 0}, 2}}) {
            auto image = [&] {
                QImage blank(QSize(view.side, view.side) * view.ratio, QImage::Format_RGB32);
                blank.setDevicePixelRatio(view.ratio);
                blank.fill(Qt::white);
                return blank;
            };
            QImage shown = image();
            {
                QPainter p(&shown);
                p.translate(view.along);
                RenderOptions screen;
                screen.detail = RenderOptions::Detail::Interactive;
                screen.background = false;
                renderer.paint(p, CanvasMapping::atZoom(view.scrolled * 15, 100, 100),
                                               QRectF(0, 0, view.side, view.side), screen);
            }
            // The painter's own figure of each: its corners on whole pixels, or on pixel centres
            // for a line one pixel wide, drawn with a one-pixel line.
            QImage drawn = image();
            {
                QPainter p(&drawn);
                p.translate(view.along);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setBrush(transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
                p.setPen(QPen(border, 0, Qt::PenStyle(penStyle), Qt::FlatCap, Qt::MiterJoin));
                for (int i = 0; i < 64; ++i) {
                    const QRectF box = boxes[i].translated(-view.scrolled);
                    const double phase = drawStyle != 5 && i < 32 ? 0.5 : 0;
                    const QPointF corner(std::round(box.left()) + phase, std::round(box.top()) + phase);
                    const QSizeF size(std::round(box.right()) - std::round(box.left()),
                                      std::round(box.bottom()) - std::round(box.top()));
                    p.translate(corner);
                    if (IsBoxShape(shape))
                        p.drawRect(QRectF(QPointF(0, 0), size));
                    else
                        p.drawPolygon(PlainOutline(MakeNodeShape(shape, i % 4, QRectF(QPointF(0, 0), size)).outline));
                    p.translate(-corner);
                }
            }
            if (shown == drawn)
                continue;
            int differ = 0;
            QPoint first;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != drawn.pixel(x, y) && differ++ == 0)
                        first = QPoint(x, y);
            const QRect all = shown.rect();
            QFAIL(qPrintable(QStringLiteral("%1: %2 pixels differ, the first at (%3, %4); fill pixels %5 against the "
                                            "painter's %6, line pixels %7 against %8")
                                 .arg(QLatin1String(view.name))
                                 .arg(differ)
                                 .arg(first.x())
                                 .arg(first.y())
                                 .arg(kit::CountColor(shown, all, fill, 0))
                                 .arg(kit::CountColor(drawn, all, fill, 0))
                                 .arg(kit::CountColor(shown, all, border, 0))
                                 .arg(kit::CountColor(drawn, all, border, 0))));
        }
    }
};

QM_TEST_MAIN(TestPlainFigures)
#include "test_plainfigures.moc"
