#pragma once
// The sizes the drawing of nodes and links is made of. Sizes named ...Px are screen pixels at
// zoom 100 and grow with the zoom; the functions answer in twips.
#include "Font.h"
#include "Units.h"

#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>

class CanvasNode;
class CanvasLink;
class QPaintDevice;

constexpr double ShadowOffsetPx = 4;
constexpr double JumpRadiusPx = 4;
constexpr double TextPaddingPx = 2;
// The room a node's text keeps from the inside of the node's border, besides its own text margins.
constexpr double NodeTextPaddingPx = 4;
// Selection handles and the reach of a hit keep their size on screen whatever the zoom.
constexpr double HandleSizePx = 7;
constexpr double HitTolerancePx = 4;
// The grid that the grid lines show and moves snap to.
constexpr double GridStep = 150;

// A DrawWidth as a line width in pixels at zoom 100 (0 is the thinnest line).
inline double LineWidthPx(double drawWidth)
{
    return std::max(1.0, std::isfinite(drawWidth) ? std::min(drawWidth, 100.0) : 1.0);
}
double NodePenWidth(const CanvasNode& node);
double LinkPenWidth(const CanvasLink& link);
// The direction a node's shadow falls (each part -1, 0 or 1); (0, 0) for none.
QPointF ShadowDirection(int shadow);
// A node's box with its border and shadow.
QRectF NodePaintBounds(const CanvasNode& node);
// How far arrows and jumps reach beside a link's line.
double LinkMargin(const CanvasLink& link);
// Where a link's text is drawn, around the middle of its route (empty without text).
QRectF LinkTextBounds(const CanvasLink& link, const QPolygonF& route);
// A link's route with its arrows and jumps, and its text (LinkTextBounds).
QRectF LinkPaintBounds(const CanvasLink& link, const QPolygonF& route, const QRectF& text);
// v kept within [low, high], NaN counting as low: a value from a file or a far zoom may be beyond
// what an int holds, and must be bounded before it becomes one.
inline double Bounded(double v, double low, double high)
{
    return v >= low ? (v <= high ? v : high) : low;
}
// The largest text drawn, in pixels: a larger font size is drawn at this size.
constexpr double LargestTextPx = 4096;

// A line DrawWidth wide on a device where the zoom is factor: never thinner than one device pixel.
inline double DevicePenWidth(double drawWidth, double factor)
{
    if (drawWidth <= 0)
        return 1;
    return std::max(1.0, LineWidthPx(drawWidth) * factor);
}
// Where a line of that width is drawn sharp: on pixel centres for an odd width, else on pixel
// boundaries (also when there is no line).
inline double PixelPhase(double penWidth)
{
    return std::fmod(std::round(penWidth), 2.0) == 1 ? 0.5 : 0;
}
// A rectangle whose edges fall where straight borders are drawn sharp.
inline QRectF Crisp(const QRectF& r, double penWidth)
{
    const double half = PixelPhase(penWidth);
    QPointF tl(std::round(r.left()) + half, std::round(r.top()) + half);
    QPointF br(std::round(r.right()) + half, std::round(r.bottom()) + half);
    return QRectF(tl, br);
}
// Where a node's box lies on the device: its edges where straight borders are drawn sharp.
inline QRectF CrispBox(const QRectF& box, int drawStyle, double penWidth)
{
    return Crisp(box, drawStyle == 5 ? 0 : penWidth);
}
// The box a node's figure is drawn in: an inside line keeps within the box; the others are centred
// on its edge.
inline QRectF ShapeBox(const QRectF& crisp, int drawStyle, double penWidth)
{
    return drawStyle == 6 ? crisp.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2) : crisp;
}

// The font as it shows at zoom 100 on a 96 dpi screen, for measuring in pixels.
QFont ScreenFont(const ::Font& font);
// Below this size on the device a text is not worth drawing on screen.
constexpr double SmallestText = 3;
// Whether a text in that font is drawn at that scale (device units a twip down): not when it is
// too small to read on screen, nor when it has no size at all; full draws every readable size.
inline bool TextShows(const ::Font& font, double scaleY, bool full)
{
    const double pixels = font.Size * TwipsPerPoint * scaleY;
    return pixels >= (full ? 0.01 : SmallestText);
}
// A font for the device so that size points at zoom 100 take the zoomed size on it; false when
// the text is not drawn.
bool DeviceFont(const ::Font& font, double scaleY, const QPaintDevice* device, bool full, QFont& out);
// A stored text as it is drawn: CR LF and lone CR become line breaks.
QString DisplayText(const QString& stored);
