/*
 * Turns a style into a DotRequest and runs dot. A tree checks the graph first, because
 * SpanningForest indexes nodes by edge ends without checking them.
 */
#include "layouts.h"

#include "SpanningForest.h"
#include "graphviz.h"

namespace layout {

LayoutResult Arrange(LayoutStyle style, const LayoutGraph& graph)
{
    DotRequest request;
    if (style == LayoutStyle::Tree) {
        CheckGraph(graph);
        request.LeftToRight = true;
        request.Routed = SpanningForest(graph);
    }
    return RunGraphviz(graph, request);
}

}
