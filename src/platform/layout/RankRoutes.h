#pragma once
// Routes of a layered drawing made from the nodes' places and ranks alone, for graphs too large
// for Graphviz's spline router. A link leaves its node on the earlier rank straight towards the
// later ranks, crosses each rank between its ends through the nearest gap between that rank's
// nodes and enters its other node straight; between two ranks it is one straight segment, where
// no node lies, so it never runs over a node. A link within one rank passes before that rank, and
// a link from a node to itself loops beside it. Ranks run downwards, or rightwards with
// leftToRight. Each route runs from the centre of the link's origin to the centre of its
// destination.
#include "LayoutGraph.h"

#include <QRectF>

namespace layout {

// One route per edge, in the form of LayoutResult::Routes (every segment straight); empty for an
// edge whose flag in routed is false (an empty routed routes all). boxes and ranks are per node.
// through may give, per edge, the place across each rank between its ends (from the origin's
// rank on) where the layout left room for it: the route takes the free place nearest to it, so
// links keep the order that spares them crossings. Without it (or with a list of another length)
// a route heads for its far end.
QList<QList<QPointF>> RankRoutes(const QList<QRectF>& boxes, const QList<int>& ranks, const QList<LayoutEdge>& edges,
                                 const QList<bool>& routed, bool leftToRight,
                                 const QList<QList<double>>& through = {});

}
