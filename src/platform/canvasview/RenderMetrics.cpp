/*
 * Turns the draw widths, shadows, fonts and texts of nodes and links into the sizes the canvas
 * paints with, mostly in twips. Paint bounds are built from pen widths and margins.
 * NodePaintBounds grows a node's box by its pen and joins it with a copy moved by the shadow.
 * LinkPaintBounds grows a route's box by LinkMargin and joins it with the text rectangle, so a
 * caller gets LinkTextBounds first and passes it in. Fonts are sized either for measuring at 96
 * dpi (ScreenFont) or for a given device (DeviceFont).
 */
#include "RenderMetrics.h"

#include "CanvasLink.h"
#include "CanvasNode.h"
#include "LinkGeometry.h"
#include "Units.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

double NodePenWidth(const CanvasNode& node)
{
    // LineWidthPx never answers below 1, so a DrawWidth of 0, a negative one or NaN still gives
    // one pixel's worth of twips.
    return LineWidthPx(node.DrawWidth()) * TwipsPerPixel;
}

double LinkPenWidth(const CanvasLink& link)
{
    return LineWidthPx(link.DrawWidth()) * TwipsPerPixel;
}

QPointF ShadowDirection(int shadow)
{
    switch (shadow) {
    case 1: return {1, 1};   // right bottom
    case 2: return {1, -1};  // right top
    case 3: return {-1, -1}; // left top
    case 4: return {-1, 1};  // left bottom
    default: return {0, 0};
    }
}

QRectF NodePaintBounds(const CanvasNode& node)
{
    const double pen = NodePenWidth(node);
    // Normalizing first makes a box with a negative width or height still grow outward. The whole
    // pen width is added on each side, which covers a stroke centred on the edge.
    QRectF r = node.bounds().normalized().adjusted(-pen, -pen, pen, pen);
    const QPointF shadow = ShadowDirection(node.Shadow()) * ShadowOffsetPx * TwipsPerPixel;
    // For shadow 1 the copy moves by (4, 4) pixels in twips, so the bounds grow right and down by
    // that much. For shadow 0 the copy is r itself and the union is just r.
    return r | r.translated(shadow);
}

double LinkMargin(const CanvasLink& link)
{
    const double width = LineWidthPx(link.DrawWidth());
    // The arrow length at size 2 with 30% extra, the line width, the jump radius and 2 more
    // pixels, all in pixels at zoom 100, then converted to twips.
    return (ArrowLength(2, width) * 1.3 + width + JumpRadiusPx + 2) * TwipsPerPixel;
}

QRectF LinkTextBounds(const CanvasLink& link, const QPolygonF& route)
{
    if (link.Text().isEmpty() || route.isEmpty())
        return {};
    // Measured with the 96 dpi screen font in pixels, then scaled to twips. DisplayText turns CRs
    // into line breaks, so each line counts towards the height.
    const QSizeF size = QFontMetricsF(ScreenFont(link.Font())).size(0, DisplayText(link.Text())) * TwipsPerPixel;
    // Turned text may point any way: reserve its longest side in every direction.
    const double reach = std::max(size.width(), size.height()) / 2 + (TextPaddingPx + 2) * TwipsPerPixel;
    // The square is centred on the point halfway along the route.
    const QPointF at = PointAlong(route, 0.5).at;
    return QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach);
}

QRectF LinkPaintBounds(const CanvasLink& link, const QPolygonF& route, const QRectF& text)
{
    const double m = LinkMargin(link);
    // When there is no text, text is an empty QRectF, and Qt's union then gives the route's box
    // alone.
    return route.boundingRect().adjusted(-m, -m, m, m) | text;
}

QFont ScreenFont(const ::Font& font)
{
    QFont f = font.toQFont();
    // Points become pixels at 96 dpi (8.25 pt gives 11 px). Bounding before the int conversion
    // keeps a huge or NaN size from overflowing: NaN becomes 1.
    f.setPixelSize(int(std::lround(Bounded(font.Size * 96.0 / 72.0, 1, LargestTextPx))));
    return f;
}

bool DeviceFont(const ::Font& font, double scaleY, const QPaintDevice* device, bool full, QFont& out)
{
    if (!TextShows(font, scaleY, full))
        return false;
    // scaleY is device units per twip, so this is the text height on the device, capped at
    // LargestTextPx.
    const double pixels = std::min(font.Size * TwipsPerPoint * scaleY, LargestTextPx);
    out = font.toQFont();
    const int dpi = device ? device->logicalDpiY() : 96;
    // Device pixels back to points at the device's dpi: 12 px at 96 dpi gives 9 pt. A null device
    // or a dpi of 0 or less counts as 96.
    out.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    return true;
}

QString DisplayText(const QString& stored)
{
    QString text = stored;
    // CR LF is replaced first, so that it gives one line break and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
