#include "CanvasRenderer.h"

#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "LinkGeometry.h"
#include "NodeShapes.h"
#include "RenderMetrics.h"
#include "Units.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegion>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Below these sizes on the device a detail is not worth drawing on screen.
constexpr double SmallestNode = 2;
constexpr double SmallestArrow = 3;
// Nodes thinner than this on screen are drawn plainly: no shadow, inner lines or smoothing.
constexpr double PlainNode = 16;
// The largest a tile of the background picture is drawn, in pixels a side.
constexpr double LargestTilePx = 16384;
// How many figures (shape, turn and size) the renderer keeps made.
constexpr size_t MaxCachedShapes = 512;
// How many plain figures (shape, turn and size) the renderer keeps as rectangles.
constexpr size_t MaxPlainFigures = 1024;

Qt::PenStyle PenStyle(int drawStyle)
{
    switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// A line DrawWidth wide on the device: never thinner than one device pixel.
double DeviceWidth(double drawWidth, const CanvasMapping& map)
{
    return DevicePenWidth(drawWidth, map.factor());
}

// The painter's pen, brush and smoothing change only when they must: a new pen or brush takes a
// heap block, and a large slice draws thousands of items alike.
bool IsPen(const QPen& pen, const QColor& color, double width, Qt::PenStyle style, Qt::PenJoinStyle join)
{
    return pen.style() == style && pen.color() == color && pen.widthF() == width && pen.joinStyle() == join
        && pen.capStyle() == Qt::FlatCap && pen.brush().style() == Qt::SolidPattern;
}

void UseBrush(QPainter& p, const QColor& color)
{
    const QBrush& now = p.brush();
    if (now.style() == Qt::SolidPattern && now.color() == color && now.transform().isIdentity())
        return;
    p.setBrush(color);
}

void UseNoBrush(QPainter& p)
{
    if (p.brush().style() != Qt::NoBrush)
        p.setBrush(Qt::NoBrush);
}

void Smooth(QPainter& p, bool on)
{
    if (p.testRenderHint(QPainter::Antialiasing) != on)
        p.setRenderHint(QPainter::Antialiasing, on);
}


QPointF Crisp(const QPointF& p, double phase)
{
    return QPointF(std::round(p.x()) + phase, std::round(p.y()) + phase);
}


// A node's shadow: a quarter of black over what lies below it. On paper it is that colour mixed
// over the canvas's beforehand, since a see-through fill makes the printing system turn the whole
// page into one picture, its texts and lines with it.
QColor ShadowColor(const QPainter& p, const QColor& canvas)
{
    constexpr int Alpha = 64;
    if (!p.device() || p.device()->devType() != QInternal::Printer)
        return QColor(0, 0, 0, Alpha);
    const auto below = [](int channel) { return channel * (255 - Alpha) / 255; };
    return QColor(below(canvas.red()), below(canvas.green()), below(canvas.blue()));
}


void DrawBevel(QPainter& p, const QRectF& r, ShapeEdge edge, const QColor& fill, double unit)
{
    const QColor light = fill.lighter(160) == fill ? QColor(255, 255, 255) : fill.lighter(160);
    const QColor dark = fill.darker(170);
    const double w = std::max(1.0, std::round(unit));
    auto frame = [&](const QRectF& box, bool raised) {
        QPen pen(raised ? light : dark, w, Qt::SolidLine, Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(box.bottomLeft(), box.topLeft());
        p.drawLine(box.topLeft(), box.topRight());
        pen.setColor(raised ? dark : light);
        p.setPen(pen);
        p.drawLine(box.topRight(), box.bottomRight());
        p.drawLine(box.bottomRight(), box.bottomLeft());
    };
    const QRectF outer = r.adjusted(w, w, -w, -w), inner = r.adjusted(2 * w, 2 * w, -2 * w, -2 * w);
    switch (edge) {
    case ShapeEdge::Raised: frame(outer, true); frame(inner, true); break;
    case ShapeEdge::Sunken: frame(outer, false); frame(inner, false); break;
    case ShapeEdge::Etched: frame(outer, false); frame(inner, true); break;
    case ShapeEdge::Bump: frame(outer, true); frame(inner, false); break;
    case ShapeEdge::None: break;
    }
}

// The line on the device, into out (whose room is kept from one item to the next).
void ToDevice(const CanvasMapping& map, const QPolygonF& line, QPolygonF& out)
{
    out.resize(line.size());
    for (qsizetype i = 0; i < line.size(); ++i)
        out[i] = map.toDevice(line[i]);
}

QPolygonF ToDevice(const CanvasMapping& map, const QPolygonF& line)
{
    QPolygonF out;
    ToDevice(map, line, out);
    return out;
}

// Straight lines along the axes drawn sharp; curves keep their smooth points.
void ToDevice(const CanvasMapping& map, const QPolygonF& line, int style, double penWidth, QPolygonF& out)
{
    ToDevice(map, line, out);
    if (style == 1 || style == 14)
        return;
    const double phase = PixelPhase(penWidth);
    for (QPointF& p : out)
        p = Crisp(p, phase);
}

QPolygonF ToDevice(const CanvasMapping& map, const QPolygonF& line, int style, double penWidth)
{
    QPolygonF out;
    ToDevice(map, line, style, penWidth, out);
    return out;
}

QPointF Unit(const QPointF& v)
{
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? v / l : QPointF(1, 0);
}

// The direction of the line as it reaches its last point (or, backwards, its first), taken over
// a stretch of about reach.
QPointF EndDirection(const QPolygonF& line, double reach, bool backwards)
{
    const qsizetype n = line.size();
    auto at = [&](qsizetype i) { return backwards ? line[n - 1 - i] : line[i]; };
    const QPointF end = at(n - 1);
    for (qsizetype i = n - 2; i >= 0; --i) {
        const QPointF before = at(i);
        if (std::hypot(end.x() - before.x(), end.y() - before.y()) >= reach || i == 0)
            return Unit(end - before);
    }
    return QPointF(1, 0);
}

}

CanvasMapping CanvasMapping::atZoom(const QPointF& origin, double zoomX, double zoomY)
{
    return {origin, zoomX / 100.0 / TwipsPerPixel, zoomY / 100.0 / TwipsPerPixel};
}

QRectF CanvasMapping::toDevice(const QRectF& r) const
{
    return QRectF(toDevice(r.topLeft()), toDevice(r.bottomRight()));
}

QRectF CanvasMapping::toDiagram(const QRectF& r) const
{
    return QRectF(toDiagram(r.topLeft()), toDiagram(r.bottomRight()));
}

double CanvasMapping::factor() const
{
    return std::min(sx, sy) * TwipsPerPixel;
}

QColor SelectionColor()
{
    return QColor(0, 120, 215);
}

std::vector<QPointF> NodeHandlePoints(const QRectF& box)
{
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    return {r.topLeft(), {c.x(), r.top()}, r.topRight(), {r.right(), c.y()},
            r.bottomRight(), {c.x(), r.bottom()}, r.bottomLeft(), {r.left(), c.y()}};
}

QPolygonF PlainOutline(const QPainterPath& outline)
{
    // Its points lie on a grid of 2^-16 pixel, so that a move by whole or half pixels keeps each
    // exactly where it lies in its pixel (a point a hair's breadth off a pixel's edge would land
    // on the edge far from the origin): the painter sets the same pixels wherever it draws it.
    constexpr double Grid = 65536;
    const QPolygonF all = outline.toFillPolygon();
    const qsizetype step = std::max<qsizetype>(1, all.size() / 12);
    QPolygonF plain;
    for (qsizetype i = 0; i < all.size(); i += step)
        plain << QPointF(std::round(all[i].x() * Grid) / Grid, std::round(all[i].y() * Grid) / Grid);
    return plain;
}

CanvasRenderer::CanvasRenderer(const CanvasModel& model, const CanvasIndex& index) : m_model(model), m_index(index) {}

CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::usePen(QPainter& p, const QColor& color, double width, Qt::PenStyle style, Qt::PenJoinStyle join) const
{
    if (IsPen(p.pen(), color, width, style, join))
        return;
    // Links and their heads take turns with a few pens: those are kept, not made anew.
    for (const QPen& pen : m_pens)
        if (IsPen(pen, color, width, style, join)) {
            p.setPen(pen);
            return;
        }
    QPen& pen = m_pens[m_nextPen];
    m_nextPen = (m_nextPen + 1) % m_pens.size();
    pen = QPen(color, width, style, Qt::FlatCap, join);
    p.setPen(pen);
}

void CanvasRenderer::useLinePen(QPainter& p, OleColor color, int drawStyle, double width, Qt::PenJoinStyle join) const
{
    // A one-pixel line is drawn as a cosmetic line: it looks the same and takes the painter's
    // fast path instead of being turned into an outline and filled.
    usePen(p, ToQColor(color), width <= 1 ? 0 : width, PenStyle(drawStyle), join);
}

void CanvasRenderer::paint(QPainter& p, const CanvasMapping& map, const QRectF& area, const RenderOptions& options) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    m_text.beginPaint(area);
    m_pixels.bits = nullptr;
    if (options.detail == Detail::Interactive)
        takePixels(p, area);
    if (options.background)
        drawBackground(p, map, area, options.grid && m_model.GridLines());
    const QRectF diagramArea = map.toDiagram(area).normalized();
    m_index.placedIn(diagramArea, m_placed);
    for (const CanvasIndex::Placed& placed : m_placed) {
        const CanvasItem* item = placed.item;
        if (options.only && !options.only(item))
            continue;
        if (item->isNode()) {
            flushLines(p);
            drawNode(p, map, *static_cast<const CanvasNode*>(item), options.detail);
        } else {
            drawLink(p, map, *static_cast<const CanvasLink*>(item), *placed.shape, options.detail);
        }
    }
    flushLines(p);
    if (options.selection)
        drawSelection(p, map, area);
    p.restore();
    m_text.endPaint();
}

void CanvasRenderer::drawBackground(QPainter& p, const CanvasMapping& map, const QRectF& area, bool grid) const
{
    p.fillRect(area, ToQColor(m_model.BackColor()));
    const CanvasPicture picture = m_model.Picture();
    if (!picture.isNull()) {
        const QImage image = picture.image();
        auto side = [](double pixels) { return int(std::lround(Bounded(pixels, 1, LargestTilePx))); };
        const QSize size(side(image.width() * map.sx * TwipsPerPixel), side(image.height() * map.sy * TwipsPerPixel));
        const qint64 key = qint64(picture.hash()) ^ (qint64(size.width()) << 40) ^ (qint64(size.height()) << 20);
        if (m_tile.isNull() || m_tileKey != key) {
            m_tile = QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_tileKey = key;
        }
        if (!m_tile.isNull()) {
            // Tiles start at the diagram's origin, wherever the view is scrolled.
            const QPointF origin = map.toDevice(QPointF(0, 0));
            const QRectF covered = area & QRectF(origin, QSizeF(1e9, 1e9));
            if (!covered.isEmpty()) {
                const QPointF offset(std::fmod(covered.left() - origin.x(), m_tile.width()),
                                     std::fmod(covered.top() - origin.y(), m_tile.height()));
                p.drawTiledPixmap(covered, m_tile, offset);
            }
        }
    }
    if (!grid)
        return;
    double step = GridStep;
    while (step * map.sx < 6 || step * map.sy < 6)
        step *= 2;
    const QRectF d = map.toDiagram(area).normalized();
    const double x0 = std::ceil(d.left() / step) * step, y0 = std::ceil(d.top() / step) * step;
    // Counted, not stepped: far out a step can be too small to change a coordinate.
    const int columns = int(Bounded(std::floor((d.right() - x0) / step) + 1, 0, area.width() + 1));
    const int rows = int(Bounded(std::floor((d.bottom() - y0) / step) + 1, 0, area.height() + 1));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor color = ToQColor(m_model.ColorOption());
    const int style = m_model.StyleOption();
    if (style == 0) {
        QPolygonF dots;
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                dots << map.toDevice(QPointF(x0 + i * step, y0 + j * step));
        p.setPen(QPen(color, 0));
        p.drawPoints(dots);
    } else {
        // Whole-pixel rectangles: far quicker to fill than lines are to stroke.
        const QRect pixels = area.toAlignedRect();
        for (int i = 0; i < columns; ++i) {
            const double x = Bounded(std::floor(map.toDevice(QPointF(x0 + i * step, 0)).x()), pixels.left(), pixels.right());
            p.fillRect(QRect(int(x), pixels.top(), 1, pixels.height()), color);
        }
        for (int j = 0; j < rows; ++j) {
            const double y = Bounded(std::floor(map.toDevice(QPointF(0, y0 + j * step)).y()), pixels.top(), pixels.bottom());
            p.fillRect(QRect(pixels.left(), int(y), pixels.width(), 1), color);
        }
    }
    p.restore();
}

void CanvasRenderer::drawNode(QPainter& p, const CanvasMapping& map, const CanvasNode& node, Detail detail) const
{
    const QRectF box = map.toDevice(node.bounds().normalized());
    const QColor fill = ToQColor(node.FillColor());
    const int drawStyle = node.DrawStyle();
    const bool interactive = detail == Detail::Interactive;
    if (interactive && box.width() < SmallestNode && box.height() < SmallestNode) {
        p.fillRect(box.adjusted(0, 0, 0.5, 0.5), node.Transparent() ? ToQColor(node.BorderColor()) : fill);
        return;
    }
    const double penWidth = DeviceWidth(node.DrawWidth(), map);
    const QRectF crisp = CrispBox(box, drawStyle, penWidth);
    const QRectF shapeBox = ShapeBox(crisp, drawStyle, penWidth);
    if (interactive && std::min(box.width(), box.height()) < PlainNode) {
        // Small on the device: a dozen points of its outline, without smoothing or details, and
        // its text where it is large enough to read, as the figure is drawn, with a one-pixel line.
        drawPlainNode(p, node, crisp, penWidth, fill);
        if (!node.ShownText().isEmpty() && TextShows(node.Font(), map.sy, false)) {
            const QRectF textBox = IsBoxShape(node.Shape()) ? crisp : shapeOf(node.Shape(), node.ShapeOrientation(), crisp.size()).textBox.translated(crisp.topLeft());
            m_text.draw(p, node, TextFrame(textBox, crisp, drawStyle, 1), FigureInside(crisp, drawStyle, 1), QRectF(), map.sy,
                        map.factor(), false);
        }
        return;
    }
    Smooth(p, true);
    // The figure is drawn at its box's corner: nodes of one size share one figure.
    const CachedShape& shape = shapeOf(node.Shape(), node.ShapeOrientation(), shapeBox.size());
    const QPointF corner = shapeBox.topLeft();
    p.translate(corner);

    const QPointF shadowDir = ShadowDirection(node.Shadow());
    if (!shadowDir.isNull()) {
        const QPointF offset = shadowDir * ShadowOffsetPx * map.factor();
        p.translate(offset);
        p.fillPath(shape.shadow, ShadowColor(p, ToQColor(m_model.BackColor())));
        p.translate(-offset);
    }

    useLinePen(p, node.BorderColor(), drawStyle, penWidth, Qt::MiterJoin);
    if (node.Transparent())
        UseNoBrush(p);
    else
        UseBrush(p, fill);
    for (const QPainterPath& b : shape.backs)
        p.drawPath(b);
    const QRectF local(QPointF(0, 0), shapeBox.size());
    if (IsBoxShape(node.Shape())) {
        // Its edges lie on the pixel grid: smoothing would change nothing but the time it takes.
        Smooth(p, false);
        p.drawRect(local);
        Smooth(p, true);
    } else {
        p.drawPath(shape.outline);
    }
    if (shape.edge != ShapeEdge::None)
        DrawBevel(p, local.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2), shape.edge,
                  node.Transparent() ? QColor(192, 192, 192) : fill, map.factor());
    if (!shape.details.isEmpty()) {
        UseNoBrush(p);
        if (p.pen().style() == Qt::NoPen)
            p.setPen(QPen(ToQColor(node.BorderColor()), 1));
        p.drawPath(shape.details);
    }
    p.translate(-corner);

    const QRectF inner = box.adjusted(penWidth, penWidth, -penWidth, -penWidth);
    const QRectF picture = drawNodePicture(p, map, node, inner, detail);
    m_text.draw(p, node, TextFrame(shape.textBox.translated(corner), shapeBox, drawStyle, penWidth),
                FigureInside(shapeBox, drawStyle, penWidth), picture, map.sy, map.factor(), !interactive);
}

void CanvasRenderer::drawPlainNode(QPainter& p, const CanvasNode& node, const QRectF& crisp, double penWidth,
                                   const QColor& fill) const
{
    const int drawStyle = node.DrawStyle();
    const QColor border = ToQColor(node.BorderColor());
    const bool solid = drawStyle == 0 || drawStyle == 6;
    // Set into the device's pixels only where the painter would set the same ones: a figure
    // that reaches beyond the device's edges it cuts there, and draws its lines a little apart.
    const bool direct = m_pixels.bits && m_pixels.device.contains(crisp);
    if (direct && IsBoxShape(node.Shape()) && solid && !node.Transparent() && PixelPhase(penWidth) != 0) {
        // The border and the inside as two filled rectangles, the painter's quickest way.
        const QRect outer(QPoint(int(crisp.left() - 0.5), int(crisp.top() - 0.5)),
                          QPoint(int(crisp.right() - 0.5), int(crisp.bottom() - 0.5)));
        const QRect inside = outer.width() > 2 && outer.height() > 2 ? outer.adjusted(1, 1, -1, -1) : QRect();
        drawPlainFigure({&inside, 1}, {&outer, 1}, QPoint(), fill, border);
        return;
    }
    if (direct && !IsBoxShape(node.Shape()) && (solid || drawStyle == 5)) {
        // Its pixels, worked out once for every node of its shape and size. Without a line,
        // the inside fills the border's pixels too.
        const QPoint pixel(int(std::floor(crisp.left())), int(std::floor(crisp.top())));
        const PlainFigure& figure = plainFigure({node.Shape(), node.ShapeOrientation(), int(std::lround(crisp.width())),
                                                 int(std::lround(crisp.height())), crisp.left() != pixel.x()});
        const QColor inside = node.Transparent() ? QColor() : fill;
        if (drawStyle == 5)
            drawPlainFigure(figure.inside, figure.ring, pixel, inside, inside);
        else
            drawPlainFigure(figure.inside, figure.border, pixel, inside, border);
        return;
    }
    Smooth(p, false);
    useLinePen(p, node.BorderColor(), drawStyle, 1, Qt::MiterJoin);
    if (node.Transparent())
        UseNoBrush(p);
    else
        UseBrush(p, fill);
    if (IsBoxShape(node.Shape())) {
        p.drawRect(crisp);
    } else {
        p.translate(crisp.topLeft());
        p.drawPolygon(shapeOf(node.Shape(), node.ShapeOrientation(), crisp.size()).plain);
        p.translate(-crisp.topLeft());
    }
}

const CanvasRenderer::PlainFigure& CanvasRenderer::plainFigure(const PlainKey& key) const
{
    auto it = m_plainFigures.find(key);
    if (it != m_plainFigures.end())
        return it->second;
    if (m_plainFigures.size() >= MaxPlainFigures)
        m_plainFigures.clear();
    // The figure drawn once inside and once as its border, as drawing it draws them: the pixels
    // the border takes are the border's, the others the inside's.
    constexpr int Margin = 2;
    const QPolygonF& outline = shapeOf(key.shape, key.orientation, QSizeF(key.width, key.height)).plain;
    auto mask = [&](bool inside) {
        QImage image(key.width + 2 * Margin + 1, key.height + 2 * Margin + 1, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter ip(&image);
        ip.translate(Margin + (key.half ? 0.5 : 0), Margin + (key.half ? 0.5 : 0));
        ip.setPen(inside ? QPen(Qt::NoPen) : QPen(Qt::white, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        ip.setBrush(inside ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        ip.drawPolygon(outline);
        return image;
    };
    const QImage inside = mask(true), border = mask(false);
    PlainFigure figure;
    // The pixels of one kind as rectangles: runs of a row, each joined to the run just above it
    // when the two match.
    auto collect = [&](std::vector<QRect>& rects, auto is) {
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width();) {
                const bool k = is(x, y);
                int end = x + 1;
                while (end < inside.width() && is(end, y) == k)
                    ++end;
                const QRect run(QPoint(x - Margin, y - Margin), QPoint(end - 1 - Margin, y - Margin));
                x = end;
                if (!k)
                    continue;
                auto above = std::find_if(rects.begin(), rects.end(), [&](const QRect& r) {
                    return r.bottom() == run.top() - 1 && r.left() == run.left() && r.right() == run.right();
                });
                if (above != rects.end())
                    above->setBottom(run.bottom());
                else
                    rects.push_back(run);
            }
    };
    auto isBorder = [&](int x, int y) { return qRed(border.pixel(x, y)) != 0; };
    auto isInside = [&](int x, int y) { return qRed(inside.pixel(x, y)) != 0; };
    collect(figure.border, isBorder);
    collect(figure.inside, [&](int x, int y) { return isInside(x, y) && !isBorder(x, y); });
    collect(figure.ring, [&](int x, int y) { return isInside(x, y) && isBorder(x, y); });
    return m_plainFigures.emplace(key, std::move(figure)).first->second;
}

void CanvasRenderer::drawPlainFigure(std::span<const QRect> inside, std::span<const QRect> border, const QPoint& pixel,
                                     const QColor& fill, const QColor& line) const
{
    // The border first: a box's inside lies over it.
    const std::pair<std::span<const QRect>, const QColor&> parts[] = {{border, line}, {inside, fill}};
    for (const auto& [rects, color] : parts) {
        if (!color.isValid())
            continue;
        const QRgb rgb = color.rgba();
        for (const QRect& r : rects)
            setPixels(r.translated(pixel), rgb);
    }
}

bool CanvasRenderer::takePixels(QPainter& p, const QRectF& area) const
{
    // Only where the painter would set each pixel to the colour given: a raster image, one pixel
    // a unit, whole-pixel offsets, full opacity, drawing over.
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return false;
    QImage* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform t = p.deviceTransform();
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied
         && image->format() != QImage::Format_ARGB32)
        || image->devicePixelRatio() != 1 || !image->isDetached() || t.type() > QTransform::TxTranslate
        || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()) || p.opacity() != 1
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QPoint offset(int(t.dx()), int(t.dy()));
    // What the painter may draw on: the area, within the clip it was given (a widget's paint is
    // clipped to the part to be painted) and the image.
    QRegion allowed(area.toAlignedRect().translated(offset));
    allowed &= image->rect();
    const QRegion system = engine->systemClip();
    if (!system.isEmpty())
        allowed &= system;
    if (p.hasClipping())
        allowed &= p.clipRegion().translated(offset);
    m_pixels.clip.assign(allowed.begin(), allowed.end());
    m_pixels.device = QRectF(image->rect().translated(-offset));
    m_pixels.bits = image->bits();
    m_pixels.bytesPerLine = image->bytesPerLine();
    m_pixels.offset = offset;
    return true;
}

void CanvasRenderer::setPixels(const QRect& r, QRgb color) const
{
    const int left = r.left() + m_pixels.offset.x(), right = r.right() + m_pixels.offset.x();
    const int top = r.top() + m_pixels.offset.y(), bottom = r.bottom() + m_pixels.offset.y();
    for (const QRect& clip : m_pixels.clip) {
        const int x0 = std::max(left, clip.left()), x1 = std::min(right, clip.right());
        const int y0 = std::max(top, clip.top()), y1 = std::min(bottom, clip.bottom());
        for (int y = y0; x0 <= x1 && y <= y1; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(m_pixels.bits + y * m_pixels.bytesPerLine) + x0, x1 - x0 + 1, color);
    }
}

const CanvasRenderer::CachedShape& CanvasRenderer::shapeOf(int shape, int orientation, const QSizeF& size) const
{
    const ShapeKey key{shape, orientation, size.width(), size.height()};
    auto it = m_shapes.find(key);
    if (it != m_shapes.end())
        return it->second;
    // A slice shows a few sizes at a time; a cache that outgrows that starts afresh.
    if (m_shapes.size() >= MaxCachedShapes)
        m_shapes.clear();
    CachedShape c;
    static_cast<NodeShape&>(c) = MakeNodeShape(shape, orientation, QRectF(QPointF(0, 0), size));
    c.shadow = c.outline;
    for (const QPainterPath& b : c.backs)
        c.shadow.addPath(b);
    c.plain = PlainOutline(c.outline);
    return m_shapes.emplace(key, std::move(c)).first->second;
}

QRectF CanvasRenderer::drawNodePicture(QPainter& p, const CanvasMapping& map, const CanvasNode& node,
                                      const QRectF& inner, Detail detail) const
{
    const CanvasPicture picture = node.Picture();
    if (picture.isNull() || inner.width() < 1 || inner.height() < 1)
        return {};
    const QImage image = picture.image();
    if (image.isNull())
        return {};
    const QRectF target = PictureBox(node, image.size(), inner, map.sx, map.sy, p.device(), detail == Detail::Full);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setClipRect(inner, Qt::IntersectClip);
    p.drawImage(target, image);
    p.restore();
    return node.AutoSize() == 1 ? QRectF() : target;
}

void CanvasRenderer::drawLink(QPainter& p, const CanvasMapping& map, const CanvasLink& link, const QPolygonF& route,
                              Detail detail) const
{
    if (route.size() < 2)
        return;
    const double width = DeviceWidth(link.DrawWidth(), map);
    QPolygonF& line = m_line;
    ToDevice(map, route, link.Style(), width, line);
    const double factor = map.factor();
    const bool interactive = detail == Detail::Interactive;
    if (interactive && factor < 0.2) {
        const QRectF extent = line.boundingRect();
        if (extent.width() < 1 && extent.height() < 1)
            return;
    }
    const double drawWidthPx = LineWidthPx(link.DrawWidth());
    const QColor color = ToQColor(link.LineColor());

    // Arrow heads first: they decide where the line stops.
    std::array<ArrowHead, 3> heads;
    const bool arrows = !interactive || ArrowLength(0, drawWidthPx) * factor >= SmallestArrow;
    if (arrows) {
        const double reach = ArrowLength(1, drawWidthPx) * factor;
        heads[0] = MakeArrowHead(link.ArrowSource(), link.ArrowSizeSource(), drawWidthPx, factor, line.first(),
                                 EndDirection(line, reach, true));
        heads[1] = MakeArrowHead(link.ArrowDest(), link.ArrowSizeDest(), drawWidthPx, factor, line.last(),
                                 EndDirection(line, reach, false));
        if (link.ArrowMiddle() > 0) {
            const LinePoint mid = PointAlong(line, 0.5);
            const double len = ArrowLength(link.ArrowSizeMiddle(), drawWidthPx) * factor;
            heads[2] = MakeArrowHead(link.ArrowMiddle(), link.ArrowSizeMiddle(), drawWidthPx, factor,
                                     mid.at + mid.direction * len / 2, mid.direction);
        }
    }
    const int jump = link.JumpStyle();
    if (interactive && !arrows && jump == 0 && link.DrawStyle() == 0 && width <= 1
        && (link.Text().isEmpty() || !TextShows(link.Font(), map.sy, false))) {
        // A plain hairline, as most links are when the slice is drawn small: it waits with the
        // hairlines of the same colour drawn just before it, and all go in one call.
        if (color != m_linesColor)
            flushLines(p);
        m_linesColor = color;
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            m_lines.emplace_back(line[i], line[i + 1]);
        return;
    }
    flushLines(p);
    const bool cut = heads[0].setback > 0 || heads[1].setback > 0;
    if (cut)
        m_trimmed = TrimLine(line, heads[0].setback, heads[1].setback);
    const QPolygonF& trimmed = cut ? m_trimmed : line;

    UseNoBrush(p);
    useLinePen(p, link.LineColor(), link.DrawStyle(), width, Qt::RoundJoin);
    QPainterPath path;
    bool jumped = false;
    if (jump == 1 || jump == 2) {
        // Hop over (or break at) the links drawn before this one where they cross it.
        std::vector<QPolygonF> below;
        const int z = link.zOrder();
        for (const CanvasItem* item : m_index.itemsIn(route.boundingRect())) {
            if (!item->isLink() || item == &link || item->zOrder() >= z)
                continue;
            const CanvasLink* other = static_cast<const CanvasLink*>(item);
            below.push_back(ToDevice(map, m_index.route(other), other->Style(), DeviceWidth(other->DrawWidth(), map)));
        }
        const double r = std::max(2.0, JumpRadiusPx * factor);
        path.moveTo(trimmed.first());
        for (qsizetype i = 0; i + 1 < trimmed.size(); ++i) {
            const QPointF a = trimmed[i], b = trimmed[i + 1];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            QList<double> at;
            for (const QPolygonF& other : below)
                for (qsizetype j = 0; j + 1 < other.size(); ++j) {
                    const double t = SegmentCrossing(a, b, other[j], other[j + 1]);
                    if (t >= 0)
                        at << t * len;
                }
            std::sort(at.begin(), at.end());
            const QPointF d = len > 0 ? (b - a) / len : QPointF(1, 0);
            QPointF n(-d.y(), d.x());
            if (n.y() > 0 || (n.y() == 0 && n.x() > 0))
                n = -n; // arches rise upwards (or to the left)
            double done = 0;
            for (double s : at) {
                if (s - r < done || s + r > len)
                    continue;
                const QPointF before = a + d * (s - r), after = a + d * (s + r);
                path.lineTo(before);
                if (jump == 1)
                    path.cubicTo(before + n * r * 1.33, after + n * r * 1.33, after);
                else
                    path.moveTo(after);
                done = s + r;
                jumped = true;
            }
            path.lineTo(b);
        }
    }
    if (p.pen().style() != Qt::NoPen) {
        // Lines along the axes lie on the pixel grid; only slanted ones need smoothing, and not
        // when the whole slice is drawn small.
        bool square = jump != 1;
        for (qsizetype i = 0; square && i + 1 < trimmed.size(); ++i)
            square = trimmed[i].x() == trimmed[i + 1].x() || trimmed[i].y() == trimmed[i + 1].y();
        Smooth(p, !square && arrows);
        if (jumped)
            p.drawPath(path);
        else
            p.drawPolyline(trimmed);
    }

    for (const ArrowHead& h : heads) {
        if (h.filled.isEmpty() && h.stroked.isEmpty())
            continue;
        Smooth(p, true);
        usePen(p, color, width, Qt::SolidLine, Qt::MiterJoin);
        if (!h.filled.isEmpty()) {
            UseBrush(p, color);
            p.drawPath(h.filled);
        }
        if (!h.stroked.isEmpty()) {
            UseNoBrush(p);
            p.drawPath(h.stroked);
        }
    }
    drawLinkText(p, map, link, line, detail);
}

void CanvasRenderer::flushLines(QPainter& p) const
{
    if (m_lines.empty())
        return;
    Smooth(p, false);
    usePen(p, m_linesColor, 0, Qt::SolidLine, Qt::RoundJoin);
    p.drawLines(m_lines.data(), int(m_lines.size()));
    m_lines.clear();
}

void CanvasRenderer::drawLinkText(QPainter& p, const CanvasMapping& map, const CanvasLink& link,
                                  const QPolygonF& line, Detail detail) const
{
    const QString text = DisplayText(link.Text());
    if (text.isEmpty())
        return;
    QFont font;
    if (!DeviceFont(link.Font(), map.sy, p.device(), detail == Detail::Full, font))
        return;
    const QFontMetricsF metrics(font, p.device());
    const QSizeF size = metrics.size(0, text);
    const double pad = TextPaddingPx * map.factor();
    const LinePoint mid = PointAlong(line, 0.5);
    p.save();
    p.setFont(font);
    p.translate(mid.at);
    if (link.Oriented()) {
        double angle = std::atan2(mid.direction.y(), mid.direction.x()) * 180 / Pi;
        if (angle > 90)
            angle -= 180;
        else if (angle <= -90)
            angle += 180;
        p.rotate(angle);
        // Along the line, just above it.
        const QRectF r(-size.width() / 2, -size.height() - pad - DeviceWidth(link.DrawWidth(), map) / 2,
                       size.width(), size.height());
        p.setPen(ToQColor(link.ForeColor()));
        p.drawText(r, Qt::AlignCenter, text);
    } else {
        // Across the line on a patch of the background, so the line does not strike it through.
        const QRectF r(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(m_model.BackColor()));
        p.drawRect(r.adjusted(-pad, 0, pad, 0));
        p.setPen(ToQColor(link.ForeColor()));
        p.drawText(r, Qt::AlignCenter, text);
    }
    p.restore();
}

void CanvasRenderer::drawSelection(QPainter& p, const CanvasMapping& map, const QRectF& area) const
{
    const QColor accent = SelectionColor();
    const double half = HandleSizePx / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    auto handle = [&](const QPointF& at, bool solid) {
        const QRectF r(std::round(at.x() - half), std::round(at.y() - half), HandleSizePx - 1, HandleSizePx - 1);
        p.setPen(QPen(accent, 1));
        p.setBrush(solid ? QBrush(accent) : QBrush(Qt::white));
        p.drawRect(r);
    };
    for (const CanvasNode* node : m_model.SelNodes().list()) {
        if (node->Hidden())
            continue;
        const QRectF box = map.toDevice(node->bounds().normalized());
        if (!box.adjusted(-HandleSizePx, -HandleSizePx, HandleSizePx, HandleSizePx).intersects(area))
            continue;
        const QRectF outline = Crisp(box.adjusted(-2, -2, 2, 2), 1);
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(outline);
        for (const QPointF& at : NodeHandlePoints(outline))
            handle(at, false);
    }
    for (const CanvasLink* link : m_model.SelLinks().list()) {
        if (link->Hidden())
            continue;
        const QPolygonF& route = m_index.route(link);
        if (!ToDevice(map, route).boundingRect().adjusted(-HandleSizePx, -HandleSizePx, HandleSizePx, HandleSizePx).intersects(area))
            continue;
        for (const LinkHandle& h : LinkHandles(*link, route))
            handle(map.toDevice(h.at), h.kind == LinkHandle::Origin || h.kind == LinkHandle::Destination);
    }
    p.restore();
}

