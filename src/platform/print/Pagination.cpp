#include "Pagination.h"

#include <algorithm>
#include <cmath>

namespace {
// A diagram that ends a hair past a page's edge (a rounding, not a drawing) takes no extra page.
constexpr double EdgeTolerance = 0.01;
// Keeps the count a whole number; the control refuses to draw far fewer pages than this.
constexpr double MostPagesOneWay = 1e6;

int PagesFor(double length, double perPage)
{
    if (!(length > 0) || !(perPage > 0))
        return 1;
    return int(std::clamp(std::ceil((length - EdgeTolerance) / perPage), 1.0, MostPagesOneWay));
}
}

QRectF PageGrid::pageArea(qint64 page) const
{
    const qint64 i = std::clamp<qint64>(page, 1, std::max<qint64>(1, count())) - 1;
    return QRectF((i % across) * cell.width(), (i / across) * cell.height(), cell.width(), cell.height());
}

PageGrid Paginate(const QSizeF& extent, int zoomX, int zoomY, const QSizeF& printable, double headerBand,
                  double footerBand, bool fitToPage)
{
    PageGrid g;
    // A canvas zoom of 0 fits the diagram into its window on screen; paper has no window, so it
    // prints at true size.
    g.scaleX = (zoomX > 0 ? zoomX : 100) / 100.0;
    g.scaleY = (zoomY > 0 ? zoomY : 100) / 100.0;

    // Bands never take more than half the page: the body keeps room for the diagram.
    const double bands = std::max(0.0, headerBand) + std::max(0.0, footerBand);
    const double bodyHeight = std::max(printable.height() - bands, printable.height() / 2);
    const double top = std::min(std::max(0.0, headerBand), printable.height() - bodyHeight);
    g.body = QRectF(0, top, std::max(1.0, printable.width()), std::max(1.0, bodyHeight));

    const double width = std::max(0.0, extent.width()) * g.scaleX;
    const double height = std::max(0.0, extent.height()) * g.scaleY;
    if (fitToPage) {
        double shrink = 1;
        if (width > 0)
            shrink = std::min(shrink, g.body.width() / width);
        if (height > 0)
            shrink = std::min(shrink, g.body.height() / height);
        g.scaleX *= shrink;
        g.scaleY *= shrink;
    } else {
        g.across = PagesFor(width, g.body.width());
        g.down = PagesFor(height, g.body.height());
    }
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
