#include "RankRoutes.h"

#include <QHash>

#include <algorithm>

namespace layout {
namespace {

// How far a route keeps from a node beside it: half of what dot leaves between two nodes.
constexpr double Clearance = 180; // twips

// Ranks are worked on as running downwards; for ranks from left to right x and y swap places.
QPointF Swapped(const QPointF& p) { return {p.y(), p.x()}; }

struct Rank {
    double top = 0, bottom = 0;
    // The stretches across the rank taken by its nodes and their clearance, in order, merged.
    QList<std::pair<double, double>> taken;

    // The place across the rank nearest to want that no node takes.
    double freePlaceNear(double want) const
    {
        const auto it = std::lower_bound(taken.cbegin(), taken.cend(), want,
                                         [](const std::pair<double, double>& s, double x) { return s.second <= x; });
        if (it == taken.cend() || it->first >= want)
            return want;
        return want - it->first < it->second - want ? it->first : it->second;
    }
};

QHash<int, Rank> RanksOf(const QList<QRectF>& boxes, const QList<int>& ranks)
{
    QHash<int, QList<QRectF>> members;
    for (qsizetype i = 0; i < boxes.size(); ++i)
        members[ranks[i]].append(boxes[i]);
    QHash<int, Rank> result;
    for (auto it = members.begin(); it != members.end(); ++it) {
        QList<QRectF>& list = it.value();
        std::sort(list.begin(), list.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        Rank& rank = result[it.key()];
        rank.top = list.first().top();
        rank.bottom = list.first().bottom();
        for (const QRectF& box : list) {
            rank.top = std::min(rank.top, box.top());
            rank.bottom = std::max(rank.bottom, box.bottom());
            const double from = box.left() - Clearance, to = box.right() + Clearance;
            if (!rank.taken.isEmpty() && from <= rank.taken.last().second)
                rank.taken.last().second = std::max(rank.taken.last().second, to);
            else
                rank.taken.append({from, to});
        }
    }
    return result;
}

// A loop beside the node.
QList<QPointF> Loop(const QRectF& a)
{
    const double side = a.right() + 2 * Clearance, high = a.center().y() - a.height() / 4,
                 low = a.center().y() + a.height() / 4;
    return {a.center(), {side, high}, {side, low}, a.center()};
}

// The corners of a route between two nodes, from the one on the earlier rank (a) to the other.
// The route starts and ends at the nodes' centres, so that every corner between is a bend: the
// canvas cuts a link's ends at its nodes' outlines.
QList<QPointF> Corners(const QRectF& a, int ra, const QRectF& b, int rb, const QHash<int, Rank>& ranks,
                       const QList<double>& through)
{
    const double ax = a.center().x(), bx = b.center().x();
    if (ra == rb) { // over the rank from one to the other
        const double before = ranks[ra].top - Clearance;
        return {a.center(), {ax, before}, {bx, before}, b.center()};
    }
    QList<QPointF> corners{a.center(), {ax, ranks[ra].bottom}};
    double x = ax;
    for (int r = ra + 1; r < rb; ++r) {
        // Where the layout left room, else heading for the far end, spread over the ranks still to cross.
        const double towards = through.size() == rb - ra - 1 ? through[r - ra - 1] : x + (bx - x) / (rb - r + 1);
        const auto rank = ranks.constFind(r);
        if (rank == ranks.cend()) {
            x = towards;
            continue;
        }
        x = rank->freePlaceNear(towards);
        corners << QPointF(x, rank->top) << QPointF(x, rank->bottom);
    }
    corners << QPointF(bx, ranks[rb].top) << b.center();
    return corners;
}

// Straight segments as Bezier control points: the first point, then three per segment.
QList<QPointF> AsBeziers(const QList<QPointF>& corners)
{
    QList<QPointF> route{corners.first()};
    for (qsizetype i = 1; i < corners.size(); ++i) {
        const QPointF p = route.last(), q = corners[i];
        if (q == p)
            continue;
        route << p + (q - p) / 3 << p + (q - p) * 2 / 3 << q;
    }
    return route;
}

}

QList<QList<QPointF>> RankRoutes(const QList<QRectF>& boxes, const QList<int>& ranks, const QList<LayoutEdge>& edges,
                                 const QList<bool>& routed, bool leftToRight, const QList<QList<double>>& through)
{
    QList<QRectF> down = boxes;
    if (leftToRight)
        for (QRectF& box : down)
            box = QRectF(Swapped(box.topLeft()), box.size().transposed());
    const QHash<int, Rank> byRank = RanksOf(down, ranks);

    QList<QList<QPointF>> routes(edges.size());
    for (qsizetype e = 0; e < edges.size(); ++e) {
        if (!routed.isEmpty() && !routed[e])
            continue;
        qsizetype a = edges[e].From, b = edges[e].To;
        QList<QPointF> corners;
        if (a == b) {
            corners = Loop(down[a]);
        } else {
            const bool upwards = ranks[a] > ranks[b];
            QList<double> places = e < through.size() ? through[e] : QList<double>();
            if (upwards) {
                std::swap(a, b);
                std::reverse(places.begin(), places.end());
            }
            corners = Corners(down[a], ranks[a], down[b], ranks[b], byRank, places);
            if (upwards)
                std::reverse(corners.begin(), corners.end());
        }
        if (leftToRight)
            for (QPointF& p : corners)
                p = Swapped(p);
        routes[e] = AsBeziers(corners);
    }
    return routes;
}

}
