#pragma once
// The two automatic layouts of a slice. Hierarchical: dot, ranks from top to bottom, every
// edge routed. Tree: dot, ranks from left to right, over the graph's spanning forest (see
// SpanningForest.h); only the forest's edges are routed. Either returns every node's new place
// or raises AppError, so a caller that applies the result only on return changes nothing on
// failure.
#include "LayoutGraph.h"

namespace layout {

enum class LayoutStyle { Hierarchical, Tree };

LayoutResult Arrange(LayoutStyle style, const LayoutGraph& graph);

}
