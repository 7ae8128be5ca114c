#pragma once
// What a layout is given and what it gives back, in twips with y growing downwards. Nodes are
// known by their position in Nodes; a link names its two ends by those positions. The layout
// knows nothing of canvases: the caller maps its items to these lists and applies the result
// only when the layout returned one.
#include <QList>
#include <QPointF>

namespace layout {

struct LayoutNode {
    double Width = 0;  // twips
    double Height = 0; // twips
};

struct LayoutEdge {
    qsizetype From = 0; // position of the origin in LayoutGraph::Nodes
    qsizetype To = 0;   // position of the destination
};

struct LayoutGraph {
    QList<LayoutNode> Nodes;
    QList<LayoutEdge> Edges;
};

struct LayoutResult {
    // The new top-left corner of each node in whole twips, in the order of LayoutGraph::Nodes;
    // the drawing's top-left corner is at (0, 0).
    QList<QPointF> TopLeft;
    // For each edge, in the order of LayoutGraph::Edges, the route the layout drew: Bezier control
    // points, the first point then three per segment (points 0, 3, 6, ... lie on the line).
    // Empty for an edge the layout did not route.
    QList<QList<QPointF>> Routes;
};

}
