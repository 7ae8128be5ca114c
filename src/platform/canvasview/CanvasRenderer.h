#pragma once
// Draws a canvas, or part of it, onto any painter at any scale: the view, pictures, printing and
// export all draw through here, so a slice looks the same everywhere.
//
// The numbers the model carries mean, when drawn:
// - Shape and ShapeOrientation: see NodeShapes.h. DrawStyle: 0 solid, 1 dash, 2 dot, 3 dash-dot,
//   4 dash-dot-dot, 5 no line, 6 solid inside the box. DrawWidth: line width in pixels at zoom
//   100 (0 the thinnest line). Shadow: 0 none, 1 right bottom, 2 right top, 3 left top, 4 left
//   bottom.
// - Alignment and PicturePos: 3 x horizontal + vertical, horizontal 0 left, 1 right, 2 centre,
//   vertical 0 top, 1 middle, 2 bottom; PicturePos 9 puts the picture just before the text.
//   xTextMargin and yTextMargin are pixels at zoom 100.
// - AutoSize: 1 stretches the picture over the node; 2 (node fits its picture) and 3 (node fits
//   its text) are sizes, see AutoSizedBounds (NodeTextLayout.h).
// - Links: Style, arrows and sizes see LinkGeometry.h; JumpStyle 1 arches over the links beneath
//   where they cross, 2 breaks the line there. Oriented turns the text along the line.
// - StyleOption is the grid's look (0 dots, any other value lines) and
//   ColorOption its colour.
#include "CanvasIndex.h"
#include "Font.h"
#include "NodeShapes.h"
#include "NodeTextLayout.h"
#include "OleColor.h"

#include <QColor>
#include <QLineF>
#include <QPen>
#include <QPixmap>
#include <QRect>
#include <QPolygonF>
#include <QPointF>
#include <QRectF>
#include <QHashFunctions>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class QPainter;
class CanvasModel;
class CanvasItem;
class CanvasNode;
class CanvasLink;

// How diagram units (twips) map onto a device: device = (diagram - origin) x scale.
struct CanvasMapping {
    QPointF origin;
    double sx = 1.0 / 15;
    double sy = 1.0 / 15;

    static CanvasMapping atZoom(const QPointF& origin, double zoomX, double zoomY);
    QPointF toDevice(const QPointF& p) const { return {(p.x() - origin.x()) * sx, (p.y() - origin.y()) * sy}; }
    QRectF toDevice(const QRectF& r) const;
    QPointF toDiagram(const QPointF& p) const { return {p.x() / sx + origin.x(), p.y() / sy + origin.y()}; }
    QRectF toDiagram(const QRectF& r) const;
    // Device pixels per screen pixel at zoom 100 (the zoom as a factor).
    double factor() const;
};

struct RenderOptions {
    // On screen, details too small to make out at the zoom in use (texts, arrow heads, the
    // figures and shadows of tiny nodes, hairline links) are left out or drawn plainly, which
    // keeps a large slice quick to paint. Picture files, the clipboard and printing draw every
    // detail, whatever its size.
    enum class Detail { Full, Interactive };
    Detail detail = Detail::Full;
    bool background = true; // the canvas's colour and picture
    bool grid = false;      // the grid, when the canvas shows it
    bool selection = false; // handles on the selected items
    // When set, only the items it accepts are drawn.
    std::function<bool(const CanvasItem*)> only;
};

// Where a node's eight handles lie around its box (device units): corners and edge middles,
// clockwise from the top left.
std::vector<QPointF> NodeHandlePoints(const QRectF& box);

// How a node small on screen is drawn: a dozen points of its figure's outline, filled and
// outlined unsmoothed with a one-pixel line.
QPolygonF PlainOutline(const QPainterPath& outline);

class CanvasRenderer {
public:
    CanvasRenderer(const CanvasModel& model, const CanvasIndex& index);
    ~CanvasRenderer();

    // Draws what falls into area (device units) of the canvas mapped by map.
    void paint(QPainter& p, const CanvasMapping& map, const QRectF& area, const RenderOptions& options) const;

private:
    using Detail = RenderOptions::Detail;
    void drawBackground(QPainter& p, const CanvasMapping& map, const QRectF& area, bool grid) const;
    void drawNode(QPainter& p, const CanvasMapping& map, const CanvasNode& node, Detail detail) const;
    // A node small on screen: a dozen points of its figure's outline in its box (crisp), filled and
    // outlined unsmoothed with a one-pixel line.
    void drawPlainNode(QPainter& p, const CanvasNode& node, const QRectF& crisp, double penWidth,
                       const QColor& fill) const;
    void drawLink(QPainter& p, const CanvasMapping& map, const CanvasLink& link, const QPolygonF& route,
                  Detail detail) const;
    void drawSelection(QPainter& p, const CanvasMapping& map, const QRectF& area) const;
    void flushLines(QPainter& p) const;
    void usePen(QPainter& p, const QColor& color, double width, Qt::PenStyle style, Qt::PenJoinStyle join) const;
    void useLinePen(QPainter& p, OleColor color, int drawStyle, double width, Qt::PenJoinStyle join) const;
    // A figure made for a box of that size at the origin, with its shadow's outline and, for
    // drawing it small, a dozen points of its outline.
    struct CachedShape : NodeShape {
        QPainterPath shadow;
        QPolygonF plain;
    };
    struct ShapeKey {
        int shape, orientation;
        double width, height;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        size_t operator()(const ShapeKey& k) const
        {
            return qHashMulti(0, k.shape, k.orientation, k.width, k.height);
        }
    };
    const CachedShape& shapeOf(int shape, int orientation, const QSizeF& size) const;
    // A plain figure (see shapeOf) as the painter fills and strokes it unsmoothed with a
    // one-pixel line, its corner at a pixel's corner or centre (half): the pixels of its border,
    // of its inside less the border and of the inside under the border (ring) as rectangles, from
    // that pixel.
    struct PlainFigure {
        std::vector<QRect> border, inside, ring;
    };
    struct PlainKey {
        int shape, orientation, width, height;
        bool half;
        bool operator==(const PlainKey&) const = default;
    };
    struct PlainKeyHash {
        size_t operator()(const PlainKey& k) const
        {
            return qHashMulti(0, k.shape, k.orientation, k.width, k.height, k.half);
        }
    };
    const PlainFigure& plainFigure(const PlainKey& key) const;
    // A plain figure's rectangles at pixel, the border's and then the inside's, in the line and
    // fill colours (none where invalid), set on the device's pixels.
    void drawPlainFigure(std::span<const QRect> inside, std::span<const QRect> border, const QPoint& pixel,
                         const QColor& fill, const QColor& line) const;
    QRectF drawNodePicture(QPainter& p, const CanvasMapping& map, const CanvasNode& node, const QRectF& inner,
                           Detail detail) const;
    void drawLinkText(QPainter& p, const CanvasMapping& map, const CanvasLink& link, const QPolygonF& line,
                      Detail detail) const;

    const CanvasModel& m_model;
    const CanvasIndex& m_index;
    mutable QPixmap m_tile;
    mutable qint64 m_tileKey = 0;
    // Room for the points of one item on the device, kept from item to item.
    mutable QPolygonF m_line;
    mutable QPolygonF m_trimmed;
    mutable std::unordered_map<ShapeKey, CachedShape, ShapeKeyHash> m_shapes;
    mutable std::unordered_map<PlainKey, PlainFigure, PlainKeyHash> m_plainFigures;
    // The pixels of this paint's device where the painter draws each pixel as it is given, a whole
    // device pixel a unit (bits is null elsewhere): small figures are set there directly, far
    // quicker than the painter draws them one by one, with the same pixels.
    struct Pixels {
        uchar* bits = nullptr;
        qsizetype bytesPerLine = 0;
        QPoint offset;           // of the device's pixel from the painter's
        std::vector<QRect> clip; // in the device's pixels
        QRectF device;           // the device's pixels, in the painter's
    };
    bool takePixels(QPainter& p, const QRectF& area) const;
    // Sets the pixels of r (the painter's units) to an opaque colour.
    void setPixels(const QRect& r, QRgb color) const;
    mutable Pixels m_pixels;
    mutable NodeTextLayout m_text;
    mutable std::vector<CanvasIndex::Placed> m_placed; // the items of a paint, room kept
    mutable std::array<QPen, 4> m_pens;
    mutable size_t m_nextPen = 0;
    // Hairlines of one colour waiting to be drawn together.
    mutable std::vector<QLineF> m_lines;
    mutable QColor m_linesColor;
};

// The selection colour of the view and its handles.
QColor SelectionColor();
