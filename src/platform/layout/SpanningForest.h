#pragma once
// The edges that make a graph into a forest for the tree layout. Roots are the nodes without
// an incoming edge from another node (a self-loop does not count); each root in node order claims, breadth first, every node it reaches that
// no earlier root claimed. A node left unclaimed sits on a cycle (or below one): the first such
// node becomes a root too, and so on until every node is in a tree. Self-loops and edges to an
// already claimed node are left out.
#include "LayoutGraph.h"

namespace layout {

// One flag per edge of graph: true when the edge belongs to the forest. Edge ends must be valid.
QList<bool> SpanningForest(const LayoutGraph& graph);

}
