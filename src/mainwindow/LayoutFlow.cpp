#include "LayoutFlow.h"

#include "CanvasModel.h"
#include "LinkGeometry.h"
#include "UndoGroup.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {
// The bends of a link along a route of Bezier control points (the first point, then three per
// segment): a curve is pulled by every control point, a polyline or spline runs through the
// points that lie on the route.
QList<QPointF> Bends(int style, const QList<QPointF>& route)
{
    QList<QPointF> bends;
    const qsizetype last = route.size() - 1;
    const qsizetype step = style == 1 ? 1 : 3;
    for (qsizetype i = step; i < last; i += step)
        bends << route[i];
    return bends;
}

// The room the drawing leaves beside the strip it keeps clear of: what dot leaves between two
// nodes side by side (a quarter of an inch).
constexpr double StripGap = 360; // twips

// The move that takes the drawing off the strip (nothing when it is clear of it): past the
// strip, or before it when that is the shorter way and keeps the drawing at or after 0.
QPointF ClearOf(const QRectF& drawing, const TimelineStrip& strip)
{
    if (strip.isEmpty())
        return {};
    const double first = strip.Row ? drawing.top() : drawing.left();
    const double last = strip.Row ? drawing.bottom() : drawing.right();
    const double from = strip.From - StripGap, to = strip.To + StripGap;
    if (last <= from || first >= to)
        return {};
    const double past = std::ceil(to - first);
    const double before = std::ceil(last - from);
    const double along = before < past && first - before >= 0 ? -before : past;
    return strip.Row ? QPointF(0, along) : QPointF(along, 0);
}

// The smallest box around the points (which may be of no width or height).
QRectF BoundsOf(const QList<QPointF>& points)
{
    QPointF least(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    QPointF most(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest());
    for (const QPointF& p : points) {
        least = QPointF(qMin(least.x(), p.x()), qMin(least.y(), p.y()));
        most = QPointF(qMax(most.x(), p.x()), qMax(most.y(), p.y()));
    }
    return QRectF(least, most);
}
}

void LayoutFlow::LayoutExecute(CanvasModel& canvas, const TimelineStrip& keepClear) const
{
    QList<CanvasNode*> nodes;
    QList<QSizeF> sizes;
    QList<QPointF> corners;
    QHash<const CanvasNode*, qsizetype> position;
    layout::LayoutGraph graph;
    for (int i = 0; i < canvas.nodeCount(); ++i) {
        CanvasNode* node = canvas.nodeAt(i);
        if (node->Hidden() || node->Marked())
            continue;
        const QRectF box = node->bounds().normalized();
        position.insert(node, nodes.size());
        nodes << node;
        sizes << box.size();
        corners << box.topLeft();
        graph.Nodes.append({box.width(), box.height()});
    }
    QList<CanvasLink*> links;
    for (int i = 0; i < canvas.linkCount(); ++i) {
        CanvasLink* link = canvas.linkAt(i);
        const auto from = position.constFind(link->OriginNode());
        const auto to = position.constFind(link->DestinationNode());
        if (from == position.cend() || to == position.cend())
            continue;
        links << link;
        graph.Edges.append({*from, *to});
    }
    if (nodes.isEmpty())
        return;

    const layout::LayoutResult result = layout::Arrange(m_style, graph);
    QPointF shift = BoundsOf(corners).topLeft() - BoundsOf(result.TopLeft).topLeft();
    QList<QPointF> extremes;
    for (qsizetype i = 0; i < nodes.size(); ++i)
        extremes << result.TopLeft[i] << result.TopLeft[i] + QPointF(sizes[i].width(), sizes[i].height());
    for (const QList<QPointF>& route : result.Routes)
        extremes << route;
    shift += ClearOf(BoundsOf(extremes).translated(shift), keepClear);

    UndoGroup step(canvas, 0, QStringLiteral("Layout"));
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i]->setBounds(QRectF(result.TopLeft[i] + shift, sizes[i]));
    for (qsizetype e = 0; e < links.size(); ++e) {
        CanvasLink* link = links[e];
        const QList<QPointF>& route = result.Routes[e];
        QList<QPointF> points{link->Points().first()};
        if (!IsOrthogonalStyle(link->Style()))
            for (const QPointF& bend : Bends(link->Style(), route))
                points << bend + shift;
        points << link->Points().last();
        link->setPoints(points);
        link->AdjustEnds();
    }
}
