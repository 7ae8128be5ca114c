#include "LayoutFlow.h"

#include "CanvasModel.h"
#include "LinkGeometry.h"
#include "UndoGroup.h"

#include <QHash>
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

QPointF TopLeftOf(const QList<QPointF>& corners)
{
    QPointF least(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    for (const QPointF& p : corners)
        least = QPointF(qMin(least.x(), p.x()), qMin(least.y(), p.y()));
    return least;
}
}

void LayoutFlow::LayoutExecute(CanvasModel& canvas) const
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
    const QPointF shift = TopLeftOf(corners) - TopLeftOf(result.TopLeft);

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
