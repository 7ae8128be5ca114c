/*
 * Grows breadth-first trees over per-node lists of outgoing edges. The reached flags and the queue
 * are shared by every growFrom call, so a node that one root claims is never claimed again by a
 * later root. An edge's flag is set only when it is the first edge to reach its target.
 */
#include "SpanningForest.h"

#include <QQueue>

namespace layout {

QList<bool> SpanningForest(const LayoutGraph& graph)
{
    const qsizetype n = graph.Nodes.size();
    QList<QList<qsizetype>> outEdges(n);
    QList<bool> hasIncoming(n, false);
    for (qsizetype e = 0; e < graph.Edges.size(); ++e) {
        const LayoutEdge& edge = graph.Edges[e];
        outEdges[edge.From].append(e);
        // Without this, a node whose only incoming edge is its own loop would miss the first pass.
        if (edge.To != edge.From)
            hasIncoming[edge.To] = true;
    }

    QList<bool> inForest(graph.Edges.size(), false);
    QList<bool> reached(n, false);
    QQueue<qsizetype> queue;
    auto growFrom = [&](qsizetype root) {
        reached[root] = true;
        queue.enqueue(root);
        while (!queue.isEmpty()) {
            for (qsizetype e : outEdges[queue.dequeue()]) {
                const qsizetype to = graph.Edges[e].To;
                // A self-loop always finds its target reached, so it stays out of the forest.
                if (!reached[to]) {
                    reached[to] = true;
                    inForest[e] = true;
                    queue.enqueue(to);
                }
            }
        }
    };
    for (qsizetype v = 0; v < n; ++v)
        if (!hasIncoming[v])
            growFrom(v);
    // Each call here can reach later unreached nodes, so only the first node of each leftover
    // group becomes a root.
    for (qsizetype v = 0; v < n; ++v)
        if (!reached[v])
            growFrom(v);
    return inForest;
}

}
