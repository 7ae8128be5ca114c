#include "Pagination.h"

#include <algorithm>
#include <cmath>

namespace {
// A diagram that ends a hair past a page's edge (a rounding, not a drawing) takes no extra page.
constexpr double EdgeTolerance = 0.01;
// Keeps the count a whole number; the control refuses to draw far fewer pages than this.
constexpr double MostPagesOneWay = 1e6;

// slack: the share of the length that may pass the last page's edge without taking another page.
int PagesFor(double length, double perPage, double slack)
{
    if (!(length > 0) || !(perPage > 0))
        return 1;
    return int(std::clamp(std::ceil((length * (1 - slack) - EdgeTolerance) / perPage), 1.0, MostPagesOneWay));
}

// The largest factor by which the lengths fit into the room, never above 1; 1 where a length is 0.
double ShrinkToFit(const QSizeF& lengths, const QSizeF& room)
{
    double shrink = 1;
    if (lengths.width() > 0)
        shrink = std::min(shrink, room.width() / lengths.width());
    if (lengths.height() > 0)
        shrink = std::min(shrink, room.height() / lengths.height());
    return shrink;
}
}

QRectF PageGrid::pageArea(qint64 page) const
{
    const qint64 i = std::clamp<qint64>(page, 1, std::max<qint64>(1, count())) - 1;
    return QRectF((i % across) * cell.width(), (i / across) * cell.height(), cell.width(), cell.height());
}

PageGrid Paginate(const QSizeF& extent, int zoomX, int zoomY, const QSizeF& printable, double headerBand,
                  double footerBand, bool fitToPage, const QSizeF& drawn, const QSizeF& window)
{
    PageGrid g;
    // A canvas zoom of 0 fits the diagram into its window on screen; paper has no window, so it
    // prints at true size.
    const int zx = zoomX > 0 ? zoomX : 100, zy = zoomY > 0 ? zoomY : 100;

    // Bands never take more than half the page: the body keeps room for the diagram.
    const double bands = std::max(0.0, headerBand) + std::max(0.0, footerBand);
    const double bodyHeight = std::max(printable.height() - bands, printable.height() / 2);
    const double top = std::min(std::max(0.0, headerBand), printable.height() - bodyHeight);
    g.body = QRectF(0, top, std::max(1.0, printable.width()), std::max(1.0, bodyHeight));

    const QSizeF items(std::max(0.0, extent.width()), std::max(0.0, extent.height()));
    const QSizeF reach = items.expandedTo(drawn);
    if (fitToPage) {
        g.scaleX = zx / 100.0;
        g.scaleY = zy / 100.0;
    } else {
        // A page takes what the paper holds at true size, and never less than the canvas window
        // shows: a larger window is shrunk to fit on one page, so that a diagram zoomed to n
        // windows across takes n pages, and each page shows one window's view.
        double view = 1;
        if (window.width() > 0 && window.height() > 0)
            view = std::min({1.0, g.body.width() / window.width(), g.body.height() / window.height()});
        g.scaleX = zx / 100.0 * view;
        g.scaleY = zy / 100.0 * view;
        // Fitted to the window, the zoom is a whole percent: a diagram that passes a page's edge by
        // less than that rounding takes no extra page.
        const bool fitted = window.width() > 0 && window.height() > 0;
        g.across = PagesFor(items.width() * g.scaleX, g.body.width(), fitted ? 0.5 / zx : 0);
        g.down = PagesFor(items.height() * g.scaleY, g.body.height(), fitted ? 0.5 / zy : 0);
    }
    // What is drawn past the pages (a rounding, a border, a shadow) is drawn that little smaller
    // rather than cut off at the paper's edge; on one page, the whole drawing is fitted to it.
    const double shrink = ShrinkToFit(QSizeF(reach.width() * g.scaleX, reach.height() * g.scaleY),
                                      QSizeF(g.across * g.body.width(), g.down * g.body.height()));
    g.scaleX *= shrink;
    g.scaleY *= shrink;
    g.cell = QSizeF(g.body.width() / g.scaleX, g.body.height() / g.scaleY);
    return g;
}

BandParts SplitBand(const QString& text, int page)
{
    BandParts parts;
    const qsizetype first = text.indexOf(QLatin1Char('|'));
    if (first < 0) {
        parts.left = text;
    } else {
        parts.left = text.left(first);
        const qsizetype second = text.indexOf(QLatin1Char('|'), first + 1);
        if (second < 0) {
            parts.centre = text.mid(first + 1);
        } else {
            parts.centre = text.mid(first + 1, second - first - 1);
            parts.right = text.mid(second + 1);
        }
    }
    const QString number = QString::number(page);
    for (QString* part : {&parts.left, &parts.centre, &parts.right})
        part->replace(QStringLiteral("<PAGE>"), number);
    return parts;
}
