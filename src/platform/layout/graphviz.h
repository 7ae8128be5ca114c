#pragma once
// Running Graphviz's dot on a layout graph. The process keeps one Graphviz context, made on
// first use with the dot engine registered from the linked-in plugin library; layouts run one
// at a time. Lengths go to Graphviz in points (20 twips a point) with y growing upwards and
// come back in twips with y growing downwards.
#include "LayoutGraph.h"

namespace layout {

struct DotRequest {
    QByteArray Engine = "dot"; // the Graphviz layout engine by name
    bool LeftToRight = false;  // ranks from left to right instead of top to bottom
    QList<bool> Routed;        // per edge: given to Graphviz and routed; empty means all
};

// Raises AppError (InvalidProcedureCall) for an edge end that names no node, or a node size
// that is negative, not a number or too large for Graphviz.
void CheckGraph(const LayoutGraph& graph);

// Lays the graph out; raises AppError with Graphviz's own words when it fails.
LayoutResult RunGraphviz(const LayoutGraph& graph, const DotRequest& request);

}
