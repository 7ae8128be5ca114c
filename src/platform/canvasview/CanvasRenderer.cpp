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
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Below these sizes on the device a detail is not worth drawing on screen.
constexpr double SmallestText = 3;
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
// How many texts the renderer keeps laid out: more than a screen shows readably.
constexpr size_t MaxCachedTexts = 4096;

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
    if (drawWidth <= 0)
        return 1;
    return std::max(1.0, LineWidthPx(drawWidth) * map.factor());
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

// Where a line of that width is drawn sharp: on pixel centres for an odd width, else on pixel
// boundaries (also when there is no line).
double PixelPhase(double penWidth)
{
    return std::fmod(std::round(penWidth), 2.0) == 1 ? 0.5 : 0;
}

QPointF Crisp(const QPointF& p, double phase)
{
    return QPointF(std::round(p.x()) + phase, std::round(p.y()) + phase);
}

// A rectangle whose edges fall where straight borders are drawn sharp.
QRectF Crisp(const QRectF& r, double penWidth)
{
    const double half = PixelPhase(penWidth);
    QPointF tl(std::round(r.left()) + half, std::round(r.top()) + half);
    QPointF br(std::round(r.right()) + half, std::round(r.bottom()) + half);
    return QRectF(tl, br);
}

// Whether a text in that font is drawn at that scale: not when it is too small to read on screen,
// nor when it has no size at all.
bool TextShows(const ::Font& font, double scaleY, bool full)
{
    const double pixels = font.Size * TwipsPerPoint * scaleY;
    return pixels >= (full ? 0.01 : SmallestText);
}

// A font for the device so that size points at zoom 100 take the zoomed size on it; false when
// the text is not drawn.
bool DeviceFont(const ::Font& font, double scaleY, const QPaintDevice* device, bool full, QFont& out)
{
    if (!TextShows(font, scaleY, full))
        return false;
    const double pixels = std::min(font.Size * TwipsPerPoint * scaleY, LargestTextPx);
    out = font.toQFont();
    const int dpi = device ? device->logicalDpiY() : 96;
    out.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    return true;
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

// A layout of a text to be drawn: it keeps its characters as shaped while laying them out, which
// drawing would otherwise do once more.
std::unique_ptr<QTextLayout> TextLayout(const QString& text, const QFont& font, QPaintDevice* device)
{
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    layout->setCacheEnabled(true);
    return layout;
}

// Lays the text out in lines of that width, each placed below the one before as a painter's
// drawText places them: a line breaks between words, and inside a word only where the word alone
// is wider than the line; unwrapped, only where the text breaks it. The lines stop with the first
// whose text reaches below limit: no line after it can be shown. Returns the height of the lines
// laid out.
double LayOutText(QTextLayout& layout, double width, Qt::Alignment horizontal,
                  double limit = std::numeric_limits<double>::infinity(), bool wrap = true)
{
    QTextOption option(horizontal);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.lineNumber() > 0)
            height += line.leading();
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (line.naturalTextRect().bottom() > limit)
            break;
    }
    layout.endLayout();
    return height;
}

// The part of the stored text from start that is count characters long, less half of a character
// cut in two and with the whole of a CR LF at its end: its lines break as the whole text's do.
QString TextPart(const QString& text, qsizetype start, qsizetype count)
{
    qsizetype end = start + std::min(count, text.size() - start);
    if (end > start && end < text.size()) {
        if (text[end - 1].isHighSurrogate())
            --end;
        else if (text[end - 1] == QLatin1Char('\r') && text[end] == QLatin1Char('\n'))
            ++end;
    }
    return text.mid(start, end - start);
}

// How many characters a line of that width holds at most, in a font of that average character
// width: characters a quarter of the average width, and two more.
qsizetype MostPerLine(double width, double averageCharWidth)
{
    return qsizetype(std::min(width / std::max(0.25, averageCharWidth / 4) + 2, 1e9));
}

// How much of a text a room can show at most, in a font of that line spacing and average character
// width: lines of characters a quarter of the average width, and two lines more. A text far longer
// than its node is laid out and measured no further than that.
qsizetype ShownLength(double lineSpacing, double averageCharWidth, const QSizeF& room)
{
    const double lines = std::max(0.0, room.height()) / std::max(1.0, lineSpacing) + 2;
    return qsizetype(std::min(lines * double(MostPerLine(room.width(), averageCharWidth)), 1e9));
}

// Whether anything but spaces and line breaks lies in the text from index on.
bool LettersFrom(const QString& text, qsizetype index)
{
    return std::any_of(text.cbegin() + std::min(index, text.size()), text.cend(), [](QChar c) { return !c.isSpace(); });
}

// Where the text ends without the spaces and line breaks at its end.
qsizetype LastLetterEnd(const QString& stored)
{
    qsizetype last = stored.size();
    while (last > 0 && stored[last - 1].isSpace())
        --last;
    return last;
}

// How many lines a stored text breaks itself into up to its last letter (0 without letters).
int LinesToLastLetter(const QString& stored)
{
    const qsizetype last = LastLetterEnd(stored);
    if (last == 0)
        return 0;
    int lines = 1;
    for (qsizetype i = 0; i < last; ++i)
        if (stored[i] == QLatin1Char('\n') || (stored[i] == QLatin1Char('\r') && (i + 1 == last || stored[i + 1] != QLatin1Char('\n'))))
            ++lines;
    return lines;
}

// Whether a line placed at at lies within room. Across, its advance counts where its ink reaches
// further: the last letter of a line set flush right may hang a little past the line's end.
bool LineFits(const QTextLine& line, const QPointF& at, const QRectF& room)
{
    const QRectF r = line.naturalTextRect().translated(at);
    const double right = std::min(r.right(), r.left() + line.horizontalAdvance());
    return r.left() >= room.left() && right <= room.right() && r.top() >= room.top() && r.bottom() <= room.bottom();
}

// The text as laid out: line breaks as such, never paragraphs.
QString TextForLayout(const QString& stored)
{
    return DisplayText(stored).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Where the character at index of a stored part of a text as laid out (TextForLayout) lies in the
// stored part: a CR LF is one character laid out.
qsizetype StoredIndex(const QString& stored, qsizetype index)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < index && at < stored.size(); ++i)
        at += stored[at] == QLatin1Char('\r') && at + 1 < stored.size() && stored[at + 1] == QLatin1Char('\n') ? 2 : 1;
    return at;
}

int TextFlags(int alignment)
{
    if (alignment < 0 || alignment > 8)
        alignment = 7;
    static const int horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    static const int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

// Where a picture of size goes inside box for a PicturePos of 0 to 8.
QRectF PlaceIn(const QRectF& box, const QSizeF& size, int pos)
{
    const int h = pos / 3, v = pos % 3;
    const double x = h == 0 ? box.left() : h == 1 ? box.right() - size.width() : box.center().x() - size.width() / 2;
    const double y = v == 0 ? box.top() : v == 2 ? box.bottom() - size.height() : box.center().y() - size.height() / 2;
    return QRectF(QPointF(x, y), size);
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

// Where a node's box lies on the device: its edges where straight borders are drawn sharp.
QRectF CrispBox(const QRectF& box, int drawStyle, double penWidth)
{
    return Crisp(box, drawStyle == 5 ? 0 : penWidth);
}

// The box a node's figure is drawn in: an inside line keeps within the box; the others are centred
// on its edge.
QRectF ShapeBox(const QRectF& crisp, int drawStyle, double penWidth)
{
    return drawStyle == 6 ? crisp.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2) : crisp;
}

// The part of a node's figure its text keeps to: the shape's text area, off the border's inner
// half.
QRectF TextFrame(const QRectF& textBox, const QRectF& shapeBox, int drawStyle, double penWidth)
{
    const double lineInside = drawStyle == 5 ? 0 : penWidth / 2;
    return textBox & shapeBox.adjusted(lineInside, lineInside, -lineInside, -lineInside);
}

// The room of a node's text in its frame: less its text margins and padding, which grow with the
// zoom.
QRectF TextRoom(const CanvasNode& node, const QRectF& frame, double factor)
{
    const double mx = (std::clamp(node.xTextMargin(), 0, 1000) + NodeTextPaddingPx) * factor;
    const double my = (std::clamp(node.yTextMargin(), 0, 1000) + NodeTextPaddingPx) * factor;
    return frame.adjusted(mx, my, -mx, -my);
}

// The room a node of that size (twips) gives its text at zoom 100 wherever it lies: as a box a
// pixel smaller does, for what rounding its edges to whole pixels may take.
QSizeF TextRoomAtZoom100(const CanvasNode& node, const QSizeF& size)
{
    const double pen = DeviceWidth(node.DrawWidth(), CanvasMapping());
    const int drawStyle = node.DrawStyle();
    const QRectF box(0, 0, std::max(0.0, size.width() / TwipsPerPixel - 1), std::max(0.0, size.height() / TwipsPerPixel - 1));
    const QRectF shapeBox = ShapeBox(CrispBox(box, drawStyle, pen), drawStyle, pen);
    const QRectF textBox = MakeNodeShape(node.Shape(), node.ShapeOrientation(), shapeBox).textBox;
    return TextRoom(node, TextFrame(textBox, shapeBox, drawStyle, pen), 1).size();
}

// A device whose fonts take their sizes as on a screen of 96 dpi.
QPaintDevice* Screen96()
{
    static QImage image(1, 1, QImage::Format_RGB32);
    return &image;
}

// The text as drawn at zoom 100 on a screen of 96 dpi, unwrapped: a line for each of its lines,
// each set as aligned across the widest when drawn from shift. Its size into size; null when
// nothing of it is drawn.
std::unique_ptr<QTextLayout> LayOutAtZoom100(const QString& stored, const ::Font& font, int horizontal, QSizeF& size,
                                             double& shift)
{
    size = QSizeF();
    shift = 0;
    QFont device;
    if (!DeviceFont(font, 1 / TwipsPerPixel, Screen96(), true, device))
        return nullptr;
    auto layout = TextLayout(TextForLayout(stored), device, Screen96());
    // Aligned across no width at all, the widest line starts furthest to the left.
    const double height = LayOutText(*layout, 0, Qt::Alignment(horizontal), std::numeric_limits<double>::infinity(), false);
    double width = 0, left = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        width = std::max(width, line.naturalTextWidth());
        left = std::min(left, line.naturalTextRect().left());
    }
    size = QSizeF(width, height);
    shift = -left;
    return layout;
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
    ++m_paints;
    m_area = area;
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
    // Texts this paint did not draw go once the cache is full.
    if (m_texts.size() >= MaxCachedTexts)
        std::erase_if(m_texts, [&](const auto& kept) { return kept.second.paint != m_paints; });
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
        if (!node.Description().isEmpty() && TextShows(node.Font(), map.sy, false)) {
            const QRectF textBox = IsBoxShape(node.Shape()) ? crisp : shapeOf(node.Shape(), node.ShapeOrientation(), crisp.size()).textBox.translated(crisp.topLeft());
            drawNodeText(p, map, node, TextFrame(textBox, crisp, drawStyle, 1), QRectF(), detail);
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
    drawNodeText(p, map, node, TextFrame(shape.textBox.translated(corner), shapeBox, drawStyle, penWidth), picture, detail);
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
    QRectF target;
    if (node.AutoSize() == 1) {
        target = inner;
    } else {
        QSizeF size(image.width() * map.sx * TwipsPerPixel, image.height() * map.sy * TwipsPerPixel);
        if (size.width() > inner.width() || size.height() > inner.height())
            size = size.scaled(inner.size(), Qt::KeepAspectRatio);
        const int pos = node.PicturePos();
        if (pos == 9) {
            // Just before the text, the two placed together as the text is aligned.
            QFont font;
            double textWidth = 0;
            if (DeviceFont(node.Font(), map.sy, p.device(), detail == Detail::Full, font)) {
                const QFontMetricsF metrics(font, p.device());
                const qsizetype most = ShownLength(metrics.lineSpacing(), metrics.averageCharWidth(), inner.size());
                textWidth = metrics.size(0, DisplayText(TextPart(node.Description(), 0, most))).width();
            }
            const double gap = TextPaddingPx * map.factor();
            const QSizeF block(std::min(inner.width(), size.width() + gap + textWidth), size.height());
            const int a = node.Alignment() >= 0 && node.Alignment() <= 8 ? node.Alignment() : 7;
            target = QRectF(PlaceIn(inner, block, a).topLeft(), size);
        } else {
            target = PlaceIn(inner, size, pos >= 0 && pos <= 8 ? pos : 7);
        }
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setClipRect(inner, Qt::IntersectClip);
    p.drawImage(target, image);
    p.restore();
    return node.AutoSize() == 1 ? QRectF() : target;
}

CanvasRenderer::LaidOutText& CanvasRenderer::textOf(const CanvasNode& node) const
{
    auto it = m_texts.find(&node);
    LaidOutText& t = it != m_texts.end() ? it->second : m_texts.size() < MaxCachedTexts ? m_texts[&node] : m_spareText;
    t.paint = m_paints;
    return t;
}

void CanvasRenderer::useDeviceFont(const QPainter& p, const ::Font& font, double scale) const
{
    const DeviceFontKey key{font, scale, p.device() ? p.device()->logicalDpiY() : 96};
    if (key == m_deviceFontKey)
        return;
    DeviceFont(font, scale, p.device(), true, m_deviceFont);
    const QFontMetricsF metrics(m_deviceFont, p.device());
    m_deviceLineSpacing = metrics.lineSpacing();
    m_deviceCharWidth = metrics.averageCharWidth();
    // A line as the layout makes it, for the least room a text of so many lines takes.
    QTextLayout one(QStringLiteral("x"), m_deviceFont, p.device());
    one.beginLayout();
    const QTextLine line = one.createLine();
    m_deviceLineHeight = line.height();
    m_deviceLeading = line.leading();
    m_deviceTextHeight = line.naturalTextRect().height();
    one.endLayout();
    m_deviceFontKey = key;
}

CanvasRenderer::LaidOutText& CanvasRenderer::laidOut(const QPainter& p, const CanvasNode& node, const QString& text,
                                                      const ::Font& font, double scale, double width, double limit,
                                                      int horizontal) const
{
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    LaidOutText& t = textOf(node);
    if (!t.pieces.empty() && t.text == text && t.font == font && t.scale == scale && t.width == width && t.limit == limit
        && t.dpi == dpi && t.horizontal == horizontal)
        return t;
    useDeviceFont(p, font, scale);
    t.text = text;
    t.font = font;
    t.scale = scale;
    t.width = width;
    t.limit = limit;
    t.dpi = dpi;
    t.horizontal = horizontal;
    t.elided.reset();
    t.elidedLine = -1;
    t.pieces.clear();
    t.lineCount = 0;
    // A piece's lines are the text's up to the last that ends well before the piece does: a line
    // breaks before the first word that does not fit it, and a word cut short by the piece's end
    // that does not fit does not fit whole either. Each piece takes as much text as the room left
    // can show (see ShownLength), up to a few lines of the narrowest characters.
    constexpr qsizetype After = 64;
    constexpr int PieceLines = 16;
    const qsizetype most = PieceLines * MostPerLine(width, m_deviceCharWidth);
    auto shows = [&](double room) { return ShownLength(m_deviceLineSpacing, m_deviceCharWidth, QSizeF(width, room)); };
    QTextOption option(Qt::Alignment{horizontal});
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype start = 0, take = shows(limit), cap = most;
    double height = 0;
    for (;;) {
        const QString stored = TextPart(text, start, std::min(take, cap) + After);
        const bool last = start + stored.size() >= text.size();
        TextPiece piece;
        piece.layout = TextLayout(TextForLayout(stored), m_deviceFont, p.device());
        piece.end = start + stored.size();
        piece.layout->setTextOption(option);
        const qsizetype size = piece.layout->text().size();
        qsizetype next = -1; // where the next piece starts, in this one
        bool below = false;
        double y = height;
        piece.layout->beginLayout();
        for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
            line.setLineWidth(width);
            const double lineTop = t.lineCount + piece.lines > 0 ? y + line.leading() : y;
            line.setPosition(QPointF(0, lineTop));
            below = line.naturalTextRect().bottom() > limit;
            if (!last && !below && line.textStart() + line.textLength() + After > size) {
                next = line.textStart();
                break;
            }
            y = lineTop + line.height();
            ++piece.lines;
            if (below)
                break;
        }
        piece.layout->endLayout();
        if (next >= 0 && piece.lines == 0) {
            // Not one line of it is sure: lines of characters narrower than were allowed for.
            cap = take = 4 * (std::min(take, cap) + After);
            continue;
        }
        height = y;
        t.lineCount += piece.lines;
        t.pieces.push_back(std::move(piece));
        if (next < 0)
            break;
        start += StoredIndex(stored, next);
        take = shows(limit - height);
        cap = most;
    }
    t.height = height;
    return t;
}

const QTextLayout* CanvasRenderer::elidedLine(const QPainter& p, LaidOutText& laid, const QTextLayout& layout, int line,
                                              int number) const
{
    if (laid.elidedLine == number)
        return laid.elided.get();
    laid.elidedLine = number;
    laid.elided.reset();
    const QTextLine shown = layout.lineAt(line);
    const QString& text = layout.text();
    const int start = shown.textStart();
    int end = start + shown.textLength();
    while (end > start && (text[end - 1].isSpace() || text[end - 1] == QChar::LineSeparator))
        --end;
    // As much of the line as fits with the ellipsis after it, cut between two characters as the
    // cursor moves.
    std::vector<int> cuts{start};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, QStringView(text).mid(start, end - start).toString());
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        cuts.push_back(start + int(at));
    const QChar ellipsis(0x2026);
    const QRectF room(-0.5, -0.5, laid.width + 1, std::numeric_limits<double>::max());
    auto fits = [&](size_t cut) -> std::unique_ptr<QTextLayout> {
        if (cut >= cuts.size())
            return nullptr;
        auto elided = TextLayout(text.mid(start, cuts[cut] - start) + ellipsis, layout.font(), p.device());
        LayOutText(*elided, laid.width, Qt::Alignment(laid.horizontal), std::numeric_limits<double>::infinity(), false);
        return LineFits(elided->lineAt(0), QPointF(), room) ? std::move(elided) : nullptr;
    };
    // The cut where the line's own letters and the ellipsis after them come to the width, as
    // the line measures them: the one to try first.
    const double ellipsisWidth = QFontMetricsF(layout.font(), p.device()).horizontalAdvance(ellipsis);
    const double x0 = shown.cursorToX(start);
    size_t guess = 0, over = cuts.size();
    while (over - guess > 1) {
        const size_t mid = (guess + over) / 2;
        if (std::abs(shown.cursorToX(cuts[mid]) - x0) + ellipsisWidth <= laid.width + 0.5)
            guess = mid;
        else
            over = mid;
    }
    std::unique_ptr<QTextLayout> best = fits(guess);
    if (best && !fits(guess + 1)) {
        laid.elided = std::move(best);
        return laid.elided.get();
    }
    // Else the cuts halved in turn.
    size_t low = 0, high = cuts.size(); // cuts[low] may fit, cuts[high] and beyond do not
    best = fits(0);
    if (!best)
        return nullptr;
    while (high - low > 1) {
        const size_t mid = (low + high) / 2;
        if (auto candidate = fits(mid)) {
            best = std::move(candidate);
            low = mid;
        } else {
            high = mid;
        }
    }
    laid.elided = std::move(best);
    return laid.elided.get();
}

bool CanvasRenderer::drawWholeText(QPainter& p, const CanvasNode& node, LaidOutText& laid, const QRectF& box, int flags,
                                   double factor) const
{
    Zoom100Text& z = laid.zoom100;
    const QString text = node.Description();
    const ::Font font = node.Font();
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    if (!(z.text == text && z.font == font && z.horizontal == horizontal && z.layout)) {
        z.text = text;
        z.font = font;
        z.horizontal = horizontal;
        z.layout = LayOutAtZoom100(text, font, horizontal, z.size, z.shift);
        z.lettered = z.size;
        int lines = z.layout ? z.layout->lineCount() : 0;
        while (lines > 0) {
            const QTextLine line = z.layout->lineAt(lines - 1);
            const QStringView laid = QStringView(z.layout->text()).mid(line.textStart(), line.textLength());
            if (std::any_of(laid.begin(), laid.end(), [](QChar c) { return !c.isSpace(); }))
                break;
            --lines;
        }
        z.letteredLines = lines;
        if (z.layout && lines < z.layout->lineCount()) {
            double width = 0;
            for (int i = 0; i < lines; ++i)
                width = std::max(width, z.layout->lineAt(i).naturalTextWidth());
            const QTextLine last = lines > 0 ? z.layout->lineAt(lines - 1) : QTextLine();
            z.lettered = last.isValid() ? QSizeF(width, last.y() + last.height()) : QSizeF();
        }
        z.sizeBefore = QSizeF();
    }
    if (!z.layout || z.lettered.isEmpty())
        return false;
    // The node is sized for its text when it holds it at zoom 100. Nodes sized before now were
    // measured in the screen's font of whole pixels and its line spacing: they are taken as sized
    // too, a pixel given for their edges.
    const QSizeF room = TextRoomAtZoom100(node, node.bounds().normalized().size());
    auto holds = [&](const QSizeF& size) { return room.width() >= size.width() && room.height() >= size.height(); };
    if (!holds(z.lettered)) {
        if (z.sizeBefore.isEmpty())
            z.sizeBefore = QFontMetricsF(ScreenFont(font)).size(0, DisplayText(text.left(LastLetterEnd(text)))) - QSizeF(1, 1);
        if (!holds(z.sizeBefore))
            return false;
    }
    // At other zooms and resolutions the fonts do not grow in step with the zoom, nor the border's
    // width and the box's whole pixels: the text is drawn as at zoom 100 to the zoom's scale, or a
    // little smaller where the box came out smaller, as far as into its padding.
    const double padding = 2 * NodeTextPaddingPx * factor;
    const double scale = std::min({factor, (box.width() + padding) / z.lettered.width(), (box.height() + padding) / z.lettered.height()});
    // What follows the last letter is placed as far as the box has room for it.
    const QSizeF drawn(std::min(z.size.width() * scale, std::max(box.width(), z.lettered.width() * scale)),
                       std::min(z.size.height() * scale, std::max(box.height(), z.lettered.height() * scale)));
    // Placed as aligned, or centred where it is the larger.
    auto place = [](double room, double size, bool start, bool end) {
        return size > room || !(start || end) ? (room - size) / 2 : start ? 0 : room - size;
    };
    const QPointF corner(place(box.width(), drawn.width(), flags & Qt::AlignLeft, flags & Qt::AlignRight),
                         place(box.height(), drawn.height(), flags & Qt::AlignTop, flags & Qt::AlignBottom));
    p.save();
    p.translate(box.topLeft() + corner);
    p.scale(scale, scale);
    for (int i = 0; i < z.letteredLines; ++i)
        z.layout->lineAt(i).draw(&p, QPointF(z.shift, 0));
    p.restore();
    return true;
}

void CanvasRenderer::drawNodeText(QPainter& p, const CanvasMapping& map, const CanvasNode& node, const QRectF& frame,
                                  const QRectF& picture, Detail detail) const
{
    const QString text = node.Description();
    if (text.isEmpty())
        return;
    const ::Font font = node.Font();
    if (!TextShows(font, map.sy, detail == Detail::Full))
        return;
    const double padding = TextPaddingPx * map.factor();
    QRectF box = TextRoom(node, frame, map.factor());
    if (!picture.isNull()) {
        // The text keeps clear of a picture at the side, above or below it.
        const int pos = node.PicturePos(), h = pos / 3, v = pos % 3;
        if (pos == 9 || h == 0)
            box.setLeft(std::max(box.left(), picture.right() + padding));
        else if (h == 1)
            box.setRight(std::min(box.right(), picture.left() - padding));
        else if (v == 0)
            box.setTop(std::max(box.top(), picture.bottom() + padding));
        else if (v == 2)
            box.setBottom(std::min(box.bottom(), picture.top() - padding));
    }
    if (box.width() < 1 || box.height() < 1)
        return;
    const int flags = TextFlags(node.Alignment());
    // What does not fit inside the margins is left out, a line at a time: nothing of the text
    // comes near the border, whatever the paint engine does with a clip.
    const QRectF room = box.adjusted(-0.5, -0.5, 0.5, 0.5);
    const double limit = room.bottom() - box.top();
    p.setPen(ToQColor(node.ForeColor()));
    // A node sized to its text shows the whole of it, unless the text is longer than its box can
    // show at all. Where the device's font, which does not grow in step with the zoom, makes its
    // lines too tall for the box, it is drawn as at zoom 100 without laying it out for the device.
    bool mayShowWhole = false;
    if (node.AutoSize() == 3) {
        useDeviceFont(p, font, map.sy);
        mayShowWhole = text.size() <= ShownLength(m_deviceLineSpacing, m_deviceCharWidth, box.size());
        const int lines = mayShowWhole ? LinesToLastLetter(text) : 0;
        if (lines > 0 && (lines - 1) * (m_deviceLineHeight + m_deviceLeading) + m_deviceTextHeight > limit
            && drawWholeText(p, node, textOf(node), box, flags, map.factor()))
            return;
    }
    LaidOutText& laid = laidOut(p, node, text, font, map.sy, box.width(), limit, flags & Qt::AlignHorizontal_Mask);
    const double height = laid.height;
    // A text that fits is placed as aligned; a longer one starts at the top, so that it is read
    // from its beginning.
    double top = box.top();
    if (height <= box.height()) {
        if (flags & Qt::AlignVCenter)
            top += (box.height() - height) / 2;
        else if (flags & Qt::AlignBottom)
            top += box.height() - height;
    }
    const QPointF at(box.left(), top);
    // The lines that fit the room, and whether letters follow the last of them.
    int shown = 0;
    const TextPiece* lastPiece = nullptr;
    QTextLine lastLine;
    for (const TextPiece& piece : laid.pieces) {
        int i = 0;
        for (; i < piece.lines && LineFits(piece.layout->lineAt(i), at, room); ++i) {
            lastPiece = &piece;
            lastLine = piece.layout->lineAt(i);
            ++shown;
        }
        if (i < piece.lines)
            break;
    }
    const bool cut = lastPiece ? LettersFrom(lastPiece->layout->text(), lastLine.textStart() + lastLine.textLength())
                                     || LettersFrom(text, lastPiece->end)
                               : LettersFrom(text, 0);
    if (cut && mayShowWhole && drawWholeText(p, node, laid, box, flags, map.factor()))
        return;
    int number = 0;
    for (const TextPiece& piece : laid.pieces)
        for (int i = 0; i < piece.lines && number < shown; ++i, ++number) {
            const QTextLine line = piece.layout->lineAt(i);
            // Lines above or below what is painted are left out: a node far taller than the screen
            // draws the lines the screen shows.
            const QRectF r = line.naturalTextRect().translated(at);
            if (r.bottom() < m_area.top() || r.top() > m_area.bottom())
                continue;
            // The last line of a text cut short says so.
            const QTextLayout* elided = cut && number == shown - 1 ? elidedLine(p, laid, *piece.layout, i, number) : nullptr;
            if (elided)
                elided->lineAt(0).draw(&p, at + QPointF(0, line.y() + line.ascent() - elided->lineAt(0).ascent()));
            else
                line.draw(&p, at);
        }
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

QRectF AutoSizedBounds(const CanvasNode& node)
{
    const QRectF box = node.bounds().normalized();
    const double border = 2 * NodePenWidth(node);
    if (node.AutoSize() == 2) {
        const QImage image = node.Picture().image();
        if (image.isNull())
            return box;
        return QRectF(box.topLeft(), QSizeF(image.width() * TwipsPerPixel + border, image.height() * TwipsPerPixel + border));
    }
    if (node.AutoSize() != 3)
        return box;
    // The text as it is drawn at zoom 100, or the room of a few characters for none.
    QSizeF text;
    if (node.Description().isEmpty()) {
        const QFontMetricsF metrics(ScreenFont(node.Font()));
        text = QSizeF(metrics.averageCharWidth() * 4, metrics.height());
    } else {
        double shift;
        LayOutAtZoom100(node.Description(), node.Font(), TextFlags(node.Alignment()) & Qt::AlignHorizontal_Mask, text, shift);
    }
    // First the text with its margins, padding and a pixel for rounding, over the part of the box
    // the shape's text area takes, with the border.
    const NodeShape unit = MakeNodeShape(node.Shape(), node.ShapeOrientation(), QRectF(0, 0, 1000, 1000));
    const double fx = std::max(0.2, unit.textBox.width() / 1000), fy = std::max(0.2, unit.textBox.height() / 1000);
    const double mx = 2 * (std::clamp(node.xTextMargin(), 0, 1000) + NodeTextPaddingPx) + 1;
    const double my = 2 * (std::clamp(node.yTextMargin(), 0, 1000) + NodeTextPaddingPx) + 1;
    QSizeF size(std::ceil((text.width() + mx) * TwipsPerPixel / fx + border),
                std::ceil((text.height() + my) * TwipsPerPixel / fy + border));
    // Then larger wherever the text's room falls short: a shape's text area is not everywhere the
    // same part of its box. A side whose growth gives the room nothing (a circle's text area
    // follows the shorter side) leaves its growth to the other; and a room still short is made
    // larger on both sides alike, which every text area follows.
    for (int i = 0; i < 16; ++i) {
        const QSizeF room = TextRoomAtZoom100(node, size);
        const double shortW = text.width() - room.width(), shortH = text.height() - room.height();
        if (shortW <= 0 && shortH <= 0)
            break;
        if (i >= 8) {
            size = QSizeF(std::ceil(size.width() * 1.1), std::ceil(size.height() * 1.1));
            continue;
        }
        const double growW = shortW > 0 ? std::ceil(shortW * TwipsPerPixel / fx) : 0;
        const double growH = shortH > 0 ? std::ceil(shortH * TwipsPerPixel / fy) : 0;
        const QSizeF grown = size + QSizeF(growW, growH);
        const QSizeF after = TextRoomAtZoom100(node, grown);
        if (growW > 0 && after.width() < room.width() + 1)
            size = QSizeF(size.width(), grown.height() + growW);
        else if (growH > 0 && after.height() < room.height() + 1)
            size = QSizeF(grown.width() + growH, size.height());
        else
            size = grown;
    }
    return QRectF(box.topLeft(), size);
}
