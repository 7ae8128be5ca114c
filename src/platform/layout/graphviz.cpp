#include "graphviz.h"

#include "AppError.h"
#include "RankRoutes.h"
#include "Units.h"

#include <gvc.h>

#include <cmath>
#include <limits>
#include <mutex>

// The dot engine's plugin table, from the plugin library the build links in.
extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library;

namespace layout {
namespace {

// Graphviz keeps coordinates in whole points inside int arithmetic; these bounds keep every
// sum it makes far from overflowing.
constexpr double MaxNodeSide = 1e6;    // twips
constexpr double MaxTotalExtent = 2e9; // twips, all widths and heights added up

// Above this many nodes and edges dot's searches are cut short and its links are routed here:
// with its defaults a tree of 2,000 nodes and 200 cross links takes about 2 s and one with 500
// well over 10 s, for a drawing that is hardly better. Network simplex (ranks and places) stops
// after a fifth of an iteration per node and looks at fewer candidate edges each time, crossing
// reduction stops after a tenth of its usual passes. The newer ranking gives the same ranks in a
// tenth of the time. Cross links that span many ranks cost dot's spline router two thirds of the
// whole layout, so such links go through the gaps dot left for them in each rank instead, as
// straight segments (RankRoutes.h).
constexpr qsizetype LargeGraph = 1000;

// Graphviz has process-wide state: one layout at a time.
std::mutex& GraphvizLock()
{
    static std::mutex lock;
    return lock;
}

// What Graphviz said during the current layout.
QByteArray& Messages()
{
    static QByteArray text;
    return text;
}

int CollectMessage(char* text)
{
    Messages() += text;
    return 0;
}

GVC_t* Context()
{
    static GVC_t* const gvc = [] {
        // No built-in table and no demand loading: nothing is read from a plugin configuration.
        static const lt_symlist_t noBuiltins[] = {{nullptr, nullptr}};
        GVC_t* c = gvContextPlugins(noBuiltins, 0);
        if (c) {
            gvAddLibrary(c, &gvplugin_dot_layout_LTX_library);
            agseterrf(CollectMessage);
        }
        return c;
    }();
    if (!gvc)
        Raise(ErrNo::OutOfMemory, QStringLiteral("Graphviz could not be started."), QStringLiteral("Layout"));
    return gvc;
}

// Graphviz's C interface takes names and values as modifiable strings.
Agsym_t* Declare(Agraph_t* g, int kind, const char* name, const char* value)
{
    QByteArray n(name), v(value);
    return agattr(g, kind, n.data(), v.data());
}

void Set(void* object, Agsym_t* attribute, const QByteArray& value)
{
    QByteArray v(value);
    agxset(object, attribute, v.data());
}

// A length in twips as Graphviz's inches, rounded up to whole points as Graphviz keeps them,
// so that a node is never drawn smaller than it is.
QByteArray Inches(double twips)
{
    return QByteArray::number(std::ceil(twips / TwipsPerPoint) / 72.0, 'f', 6);
}

// dot's own kinds of node in its ranks: the graph's nodes, and the virtual nodes that carry a
// long edge across the ranks between its ends.
constexpr int RealNode = 0;

// How far dot moved the graph's nodes, and not the virtual nodes, when it put the drawing's
// corner at the origin: found from the room it keeps between neighbours in a rank, which some
// pairs of a real and a virtual node use to the full.
double VirtualShift(Agraph_t* g)
{
    constexpr double none = std::numeric_limits<double>::infinity();
    double least = -none, most = none;
    for (int r = GD_minrank(g); r <= GD_maxrank(g); ++r) {
        const rank_t& rank = GD_rank(g)[r];
        for (int i = 0; i + 1 < rank.n; ++i) {
            Agnode_t *u = rank.v[i], *v = rank.v[i + 1];
            const double room = ND_rw(u) + GD_nodesep(g) + ND_lw(v);
            if (ND_node_type(u) == RealNode && ND_node_type(v) != RealNode)
                most = std::min(most, ND_coord(v).x - room - ND_coord(u).x);
            else if (ND_node_type(u) != RealNode && ND_node_type(v) == RealNode)
                least = std::max(least, ND_coord(u).x + room - ND_coord(v).x);
        }
    }
    if (least != -none && most != none)
        return (least + most) / 2;
    return least != -none ? least : most != none ? most : 0;
}

// Per edge, where dot's virtual nodes carry it across the ranks between its ends, from its
// origin's rank on, in points after the shift.
QList<QList<double>> VirtualPlaces(Agraph_t* g, const QList<Agedge_t*>& edges)
{
    const double shift = VirtualShift(g);
    QList<QList<double>> places(edges.size());
    for (qsizetype e = 0; e < edges.size(); ++e) {
        Agedge_t* chain = edges[e] ? ED_to_virt(edges[e]) : nullptr;
        if (!chain)
            continue;
        QList<double>& xs = places[e];
        for (Agnode_t* v = aghead(chain); ND_node_type(v) != RealNode && xs.size() <= GD_maxrank(g);
             v = aghead(ND_out(v).list[0])) {
            xs << ND_coord(v).x - shift;
            if (ND_out(v).size == 0)
                break;
        }
        // A link that goes against the ranks is carried from its destination on.
        if (agtail(chain) != agtail(edges[e]))
            std::reverse(xs.begin(), xs.end());
    }
    return places;
}

class GraphHandle {
public:
    GraphHandle(GVC_t* gvc)
        : m_gvc(gvc)
    {
        char name[] = "layout";
        m_graph = agopen(name, Agdirected, nullptr);
        if (!m_graph)
            Raise(ErrNo::OutOfMemory, QStringLiteral("Graphviz could not make a graph."), QStringLiteral("Layout"));
    }
    ~GraphHandle()
    {
        if (m_laidOut)
            gvFreeLayout(m_gvc, m_graph);
        agclose(m_graph);
    }
    GraphHandle(const GraphHandle&) = delete;
    GraphHandle& operator=(const GraphHandle&) = delete;

    Agraph_t* get() const { return m_graph; }
    void markLaidOut() { m_laidOut = true; }

private:
    GVC_t* m_gvc;
    Agraph_t* m_graph = nullptr;
    bool m_laidOut = false;
};

void Fail(const QString& description)
{
    Raise(ErrNo::InternalError, description, QStringLiteral("Layout"));
}

}

void CheckGraph(const LayoutGraph& graph)
{
    double total = 0;
    for (qsizetype i = 0; i < graph.Nodes.size(); ++i) {
        const LayoutNode& node = graph.Nodes[i];
        for (double side : {node.Width, node.Height}) {
            if (!(side >= 0 && side <= MaxNodeSide))
                Raise(ErrNo::InvalidProcedureCall,
                      QStringLiteral("Node %1 cannot be laid out: its size (%2 by %3 twips) must be between 0 and %4 "
                                     "twips each way.")
                          .arg(i)
                          .arg(node.Width)
                          .arg(node.Height)
                          .arg(MaxNodeSide, 0, 'f', 0),
                      QStringLiteral("Layout"));
            total += side;
        }
    }
    if (total > MaxTotalExtent)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The nodes are too large together to be laid out."),
              QStringLiteral("Layout"));
    const qsizetype n = graph.Nodes.size();
    for (qsizetype e = 0; e < graph.Edges.size(); ++e) {
        const LayoutEdge& edge = graph.Edges[e];
        if (edge.From < 0 || edge.From >= n || edge.To < 0 || edge.To >= n)
            Raise(ErrNo::InvalidProcedureCall,
                  QStringLiteral("Link %1 joins nodes %2 and %3, but the layout has %4 nodes.")
                      .arg(e)
                      .arg(edge.From)
                      .arg(edge.To)
                      .arg(n),
                  QStringLiteral("Layout"));
    }
}

LayoutResult RunGraphviz(const LayoutGraph& graph, const DotRequest& request)
{
    CheckGraph(graph);
    Q_ASSERT(request.Routed.isEmpty() || request.Routed.size() == graph.Edges.size());
    LayoutResult result;
    result.Routes.resize(graph.Edges.size());
    if (graph.Nodes.isEmpty())
        return result;

    std::lock_guard guard(GraphvizLock());
    GVC_t* gvc = Context();
    GraphHandle handle(gvc);
    Agraph_t* g = handle.get();

    if (request.LeftToRight)
        Declare(g, AGRAPH, "rankdir", "LR");
    const bool large = graph.Nodes.size() + graph.Edges.size() > LargeGraph;
    if (large) {
        Declare(g, AGRAPH, "newrank", "true");
        Declare(g, AGRAPH, "splines", "none");
        Declare(g, AGRAPH, "nslimit", "0.2");
        Declare(g, AGRAPH, "nslimit1", "0.2");
        Declare(g, AGRAPH, "mclimit", "0.1");
        Declare(g, AGRAPH, "searchsize", "10");
    }
    // Boxes of exactly the given size without labels: nothing for Graphviz to measure.
    Declare(g, AGNODE, "shape", "box");
    Declare(g, AGNODE, "fixedsize", "true");
    Declare(g, AGNODE, "label", "");
    Agsym_t* width = Declare(g, AGNODE, "width", "0.75");
    Agsym_t* height = Declare(g, AGNODE, "height", "0.5");
    // No arrow heads: a route runs from outline to outline.
    Declare(g, AGEDGE, "dir", "none");

    QList<Agnode_t*> nodes(graph.Nodes.size());
    for (qsizetype i = 0; i < graph.Nodes.size(); ++i) {
        QByteArray name = "n" + QByteArray::number(i);
        Agnode_t* node = agnode(g, name.data(), 1);
        Set(node, width, Inches(graph.Nodes[i].Width));
        Set(node, height, Inches(graph.Nodes[i].Height));
        nodes[i] = node;
    }
    QList<Agedge_t*> edges(graph.Edges.size(), nullptr);
    for (qsizetype e = 0; e < graph.Edges.size(); ++e) {
        if (!request.Routed.isEmpty() && !request.Routed[e])
            continue;
        edges[e] = agedge(g, nodes[graph.Edges[e].From], nodes[graph.Edges[e].To], nullptr, 1);
    }

    Messages().clear();
    agreseterrors();
    const int rc = gvLayout(gvc, g, request.Engine.constData());
    if (rc == 0)
        handle.markLaidOut();
    if (rc != 0 || agerrors() >= AGERR) {
        const QString said = QString::fromLocal8Bit(Messages()).simplified();
        Fail(said.isEmpty() ? QStringLiteral("Graphviz could not lay the nodes out.")
                            : QStringLiteral("Graphviz could not lay the nodes out: %1").arg(said));
    }

    const boxf box = GD_bb(g);
    auto toTwips = [&box](pointf p) {
        return QPointF((p.x - box.LL.x) * TwipsPerPoint, (box.UR.y - p.y) * TwipsPerPoint);
    };
    result.TopLeft.reserve(graph.Nodes.size());
    for (qsizetype i = 0; i < graph.Nodes.size(); ++i) {
        const QPointF corner = toTwips(ND_coord(nodes[i])) - QPointF(graph.Nodes[i].Width / 2, graph.Nodes[i].Height / 2);
        result.TopLeft.append({WholeTwips(corner.x()), WholeTwips(corner.y())});
    }
    if (large) {
        QList<QRectF> boxes;
        QList<int> ranks;
        for (qsizetype i = 0; i < graph.Nodes.size(); ++i) {
            boxes << QRectF(result.TopLeft[i], QSizeF(graph.Nodes[i].Width, graph.Nodes[i].Height));
            ranks << ND_rank(nodes[i]);
        }
        // From left to right dot turns the graph's nodes but not the virtual ones: their places
        // are of use only from top to bottom.
        QList<QList<double>> through;
        if (!request.LeftToRight) {
            through = VirtualPlaces(g, edges);
            for (QList<double>& xs : through)
                for (double& x : xs)
                    x = (x - box.LL.x) * TwipsPerPoint;
        }
        result.Routes = RankRoutes(boxes, ranks, graph.Edges, request.Routed, request.LeftToRight, through);
        return result;
    }
    for (qsizetype e = 0; e < edges.size(); ++e) {
        const splines* route = edges[e] ? ED_spl(edges[e]) : nullptr;
        if (!route)
            continue;
        QList<QPointF>& points = result.Routes[e];
        for (int b = 0; b < route->size; ++b)
            for (int p = 0; p < route->list[b].size; ++p)
                points.append(toTwips(route->list[b].list[p]));
    }
    return result;
}

}
