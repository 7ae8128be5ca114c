/*
 * Tests the layout code: graphs with nodes of mixed sizes, some random but seeded, are arranged
 * hierarchically or as a tree, and the result is checked by geometry alone. The checks are that no
 * boxes overlap, no position is negative, and each route is a Bezier control-point list running
 * between its two nodes' outlines without crossing another node. Graph, RandomDag and
 * RandomTreeWithCrossLinks build the inputs; Box, Distance, Crosses, NodeInTheWay and VerifyRoute
 * judge the outputs. In the tree style only the links SpanningForest keeps get routes; the rest
 * must stay empty. Refused input must raise InvalidProcedureCall, and a Graphviz failure
 * InternalError with the engine's name.
 */
#include "FailureHelpers.h"
#include "RankRoutes.h"
#include "SpanningForest.h"
#include "TestMain.h"
#include "graphviz.h"
#include "layouts.h"

#include <QRandomGenerator>
#include <QFile>
#include <QLineF>
#include <QRectF>
#include <QTemporaryDir>

using namespace layout;

// Needed so LayoutGraph can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(layout::LayoutGraph)

namespace {

// Nodes of different sizes, so that a mix-up of widths and heights shows.
LayoutGraph Graph(int nodes, const QList<std::pair<int, int>>& edges)
{
    LayoutGraph g;
    // Widths cycle 1200, 1500, 1800 with i % 3 and heights 600, 750 with i % 2, so node 4 is 1500
    // by 600 and no two neighbours share both sizes.
    for (int i = 0; i < nodes; ++i)
        g.Nodes.append({1200.0 + 300 * (i % 3), 600.0 + 150 * (i % 2)});
    // Links are appended unchecked, which lets the bad-input rows build links to missing or
    // negative nodes.
    for (auto [from, to] : edges)
        g.Edges.append({from, to});
    return g;
}

QRectF Box(const LayoutGraph& g, const LayoutResult& r, qsizetype i)
{
    // Assumes r.TopLeft holds index i; VerifyNoOverlap compares the sizes before any box is built.
    return QRectF(r.TopLeft[i], QSizeF(g.Nodes[i].Width, g.Nodes[i].Height));
}

void VerifyNoOverlap(const LayoutGraph& g, const LayoutResult& r)
{
    QCOMPARE(r.TopLeft.size(), g.Nodes.size());
    for (qsizetype i = 0; i < g.Nodes.size(); ++i) {
        QVERIFY2(r.TopLeft[i].x() >= 0 && r.TopLeft[i].y() >= 0, qPrintable(QString::number(i)));
        // Each pair is tested once. QRectF::intersects needs a non-empty shared area, so boxes
        // that only touch along an edge pass.
        for (qsizetype j = i + 1; j < g.Nodes.size(); ++j)
            QVERIFY2(!Box(g, r, i).intersects(Box(g, r, j)), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
}

// Distance from p to the rectangle (0 inside).
double Distance(const QRectF& box, const QPointF& p)
{
    // dx is how far p lies past whichever side it is beyond, zero between them: for a box from 0
    // to 100 and p.x of 130, max(-130, 0, 30) gives 30.
    const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
    const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
    // With dx 30 and dy 40 the point is off a corner, and the distance is 50.
    return std::hypot(dx, dy);
}

// A route runs from its origin's outline to its destination's, as Bezier control points.
void VerifyRoute(const LayoutGraph& g, const LayoutResult& r, qsizetype e)
{
    const QList<QPointF>& route = r.Routes[e];
    // A chain of cubic segments shares its joints: one start point plus three per segment, so 4,
    // 7, 10 and so on.
    QVERIFY2(route.size() >= 4 && route.size() % 3 == 1, qPrintable(QString::number(route.size())));
    const double slack = 2 * 20; // two points
    QVERIFY(Distance(Box(g, r, g.Edges[e].From), route.first()) <= slack);
    QVERIFY(Distance(Box(g, r, g.Edges[e].To), route.last()) <= slack);
}

// An acyclic graph of n nodes: a random tree plus extra links, all from lower to higher numbers.
LayoutGraph RandomDag(int n, int extra, quint32 seed)
{
    // The fixed seed gives the same graph on every run.
    QRandomGenerator random(seed);
    QList<std::pair<int, int>> edges;
    // Node i's parent is drawn from 0 to i-1, so this is a tree rooted at 0 with every link going
    // up in number.
    for (int i = 1; i < n; ++i)
        edges.append({random.bounded(i), i});
    for (int k = 0; k < extra; ++k) {
        // a is at most n-2 and the target lies from a+1 to n-1, so extra links keep the graph
        // acyclic, though they may repeat a link.
        const int a = random.bounded(n - 1);
        edges.append({a, a + 1 + random.bounded(n - 1 - a)});
    }
    return Graph(n, edges);
}

// Whether the segment runs over the box (its edge included).
bool Crosses(const QLineF& segment, const QRectF& box)
{
    // QRectF::contains counts the edge, so an end on the outline crosses; otherwise a segment can
    // only get in by cutting one of the four sides.
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const QLineF sides[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (const QLineF& side : sides)
        if (segment.intersects(side, nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

// The first node other than its own two that the route of edge e runs over, or -1.
qsizetype NodeInTheWay(const QList<QRectF>& boxes, const LayoutEdge& edge, const QList<QPointF>& route)
{
    // Only the straight steps between consecutive control points are tested, not the curve itself.
    // The link's own two nodes are skipped because the route starts and ends on them.
    for (qsizetype i = 1; i < route.size(); ++i)
        for (qsizetype n = 0; n < boxes.size(); ++n)
            if (n != edge.From && n != edge.To && Crosses(QLineF(route[i - 1], route[i]), boxes[n]))
                return n;
    return -1;
}

// A random tree with links across it both ways (so with cycles), as users draw them.
LayoutGraph RandomTreeWithCrossLinks(int n, int cross, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<std::pair<int, int>> edges;
    for (int i = 1; i < n; ++i)
        edges.append({random.bounded(i), i});
    // Both ends are drawn from all n nodes, so cross links may be self-loops, repeats or links
    // back up the tree that close cycles.
    for (int k = 0; k < cross; ++k)
        edges.append({random.bounded(n), random.bounded(n)});
    return Graph(n, edges);
}

}

// The empty folder lives as long as the test object, so GVBINDIR names an existing folder for
// every layout.
class TestLayout : public QObject {
    Q_OBJECT

    QTemporaryDir noPlugins;

private slots:
    void initTestCase()
    {
        // Graphviz would look here for its plugin configuration; the layouts must not need one.
        qputenv("GVBINDIR", QFile::encodeName(noPlugins.path()));
    }

    void hierarchicalPutsEachLinkDownwards_data()
    {
        QTest::addColumn<LayoutGraph>("graph");
        QTest::newRow("A to B, A to C, C to D") << Graph(4, {{0, 1}, {0, 2}, {2, 3}});
        QTest::newRow("chain") << Graph(3, {{0, 1}, {1, 2}});
        // Past the size where dot's searches are cut short.
        QTest::newRow("random 500 nodes, 700 links") << RandomDag(500, 200, 17);
    }

    void hierarchicalPutsEachLinkDownwards()
    {
        QFETCH(LayoutGraph, graph);
        const LayoutResult r = Arrange(LayoutStyle::Hierarchical, graph);
        VerifyNoOverlap(graph, r);
        QCOMPARE(r.Routes.size(), graph.Edges.size());
        for (qsizetype e = 0; e < graph.Edges.size(); ++e) {
            // Hierarchical layouts grow downwards: the origin's bottom must lie strictly above the
            // destination's top.
            QVERIFY(Box(graph, r, graph.Edges[e].From).bottom() < Box(graph, r, graph.Edges[e].To).top());
            VerifyRoute(graph, r, e);
        }
        // The drawing starts at the origin.
        double left = 1e300, top = 1e300;
        for (const QPointF& p : r.TopLeft) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
        }
        QVERIFY(left < 20 && top < 20);
    }

    void hierarchicalKeepsSelfLoopsAndDoubleLinks()
    {
        // Two parallel links 0 to 1 and a self-loop on 1; the parallel pair must still get
        // different routes.
        const LayoutGraph g = Graph(2, {{0, 1}, {0, 1}, {1, 1}});
        const LayoutResult r = Arrange(LayoutStyle::Hierarchical, g);
        VerifyNoOverlap(g, r);
        for (qsizetype e = 0; e < g.Edges.size(); ++e)
            VerifyRoute(g, r, e);
        QVERIFY(r.Routes[0] != r.Routes[1]);
    }

    // Routes made beside the nodes: a node on a rank between a link's ends is passed, never
    // crossed; the route runs from the origin to the destination, downwards or upwards, and the
    // same across for ranks from left to right.
    void rankRoutesPassNodesInTheWay_data()
    {
        QTest::addColumn<bool>("leftToRight");
        QTest::addColumn<bool>("upwards");
        QTest::newRow("down the ranks") << false << false;
        QTest::newRow("up the ranks") << false << true;
        QTest::newRow("left to right") << true << false;
        QTest::newRow("right to left") << true << true;
    }

    void rankRoutesPassNodesInTheWay()
    {
        QFETCH(bool, leftToRight);
        QFETCH(bool, upwards);
        // Three ranks, the middle node right in the line from the first to the last.
        QList<QRectF> boxes{{0, 0, 1000, 500}, {-200, 1000, 1400, 500}, {0, 2000, 1000, 500}};
        if (leftToRight)
            for (QRectF& box : boxes)
                box = QRectF(box.top(), box.left(), box.height(), box.width());
        const LayoutEdge edge = upwards ? LayoutEdge{2, 0} : LayoutEdge{0, 2};
        const QList<QList<QPointF>> routes = RankRoutes(boxes, {0, 1, 2}, {edge}, {}, leftToRight);
        QCOMPARE(routes.size(), 1);
        const QList<QPointF>& route = routes.first();
        QVERIFY(route.size() >= 4 && route.size() % 3 == 1);
        QCOMPARE(NodeInTheWay(boxes, edge, route), -1);
        // The one-unit margin lets an end sit on the outline despite rounding.
        QVERIFY(boxes[edge.From].adjusted(-1, -1, 1, 1).contains(route.first()));
        QVERIFY(boxes[edge.To].adjusted(-1, -1, 1, 1).contains(route.last()));
    }

    // Past the size where the links are routed beside the nodes, with cycles: each route runs
    // from its origin to its destination and over no other node, in both layouts.
    void largeGraphsRouteLinksBesideTheNodes_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("hierarchical") << int(LayoutStyle::Hierarchical);
        QTest::newRow("tree") << int(LayoutStyle::Tree);
    }

    void largeGraphsRouteLinksBesideTheNodes()
    {
        QFETCH(int, style);
        // 449 tree links plus 120 cross links that may close cycles.
        const LayoutGraph g = RandomTreeWithCrossLinks(450, 120, 29);
        const LayoutResult r = Arrange(LayoutStyle(style), g);
        VerifyNoOverlap(g, r);
        QList<QRectF> boxes;
        for (qsizetype i = 0; i < g.Nodes.size(); ++i)
            boxes << Box(g, r, i);
        // An empty list means every link must be routed, as the hierarchical style does; the tree
        // style routes only forest links.
        const QList<bool> routed = LayoutStyle(style) == LayoutStyle::Tree ? SpanningForest(g) : QList<bool>();
        for (qsizetype e = 0; e < g.Edges.size(); ++e) {
            if (!routed.isEmpty() && !routed[e]) {
                QVERIFY(r.Routes[e].isEmpty());
                continue;
            }
            VerifyRoute(g, r, e);
            QCOMPARE(NodeInTheWay(boxes, g.Edges[e], r.Routes[e]), -1);
        }
    }

    // One flag per link. In the breadth-first row node 2 is first reached from root 0 at depth 1,
    // so link 1 to 2 from the deeper node 1 is left out. In the cycle row no node is free of
    // incoming links, so node 0 becomes the root and link 2 to 0 is dropped.
    void spanningForest_data()
    {
        QTest::addColumn<LayoutGraph>("graph");
        QTest::addColumn<QList<bool>>("inForest");
        QTest::newRow("two trees") << Graph(4, {{0, 1}, {2, 3}}) << QList<bool>{true, true};
        QTest::newRow("second parent left out") << Graph(4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}})
                                                << QList<bool>{true, true, true, false};
        QTest::newRow("breadth first: the shallower parent wins")
            << Graph(4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}}) << QList<bool>{true, false, true, true};
        QTest::newRow("later root does not take claimed nodes") << Graph(3, {{0, 1}, {2, 1}})
                                                               << QList<bool>{true, false};
        QTest::newRow("cycle broken at its first node") << Graph(3, {{1, 2}, {2, 0}, {0, 1}})
                                                        << QList<bool>{true, false, true};
        QTest::newRow("cycle below a root") << Graph(3, {{1, 2}, {2, 1}, {0, 2}})
                                            << QList<bool>{false, true, true};
        QTest::newRow("a self-loop leaves a root a root") << Graph(2, {{1, 1}, {1, 0}}) << QList<bool>{false, true};
        QTest::newRow("double link") << Graph(2, {{0, 1}, {0, 1}}) << QList<bool>{true, false};
    }

    void spanningForest()
    {
        QFETCH(LayoutGraph, graph);
        QFETCH(QList<bool>, inForest);
        QCOMPARE(SpanningForest(graph), inForest);
    }

    void treeRunsLeftToRightAlongTheForest_data()
    {
        QTest::addColumn<LayoutGraph>("graph");
        QTest::newRow("A to B, A to C, C to D") << Graph(4, {{0, 1}, {0, 2}, {2, 3}});
        QTest::newRow("two trees and a lone node") << Graph(5, {{0, 1}, {2, 3}});
        QTest::newRow("cycle") << Graph(3, {{0, 1}, {1, 2}, {2, 0}});
        QTest::newRow("diamond") << Graph(4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}});
        QTest::newRow("random 500 nodes, 700 links") << RandomDag(500, 200, 5);
    }

    void treeRunsLeftToRightAlongTheForest()
    {
        QFETCH(LayoutGraph, graph);
        const LayoutResult r = Arrange(LayoutStyle::Tree, graph);
        VerifyNoOverlap(graph, r);
        const QList<bool> inForest = SpanningForest(graph);
        for (qsizetype e = 0; e < graph.Edges.size(); ++e) {
            if (inForest[e]) {
                // Tree layouts grow rightwards: a kept link's origin ends strictly left of its
                // destination.
                QVERIFY(Box(graph, r, graph.Edges[e].From).right() < Box(graph, r, graph.Edges[e].To).left());
                VerifyRoute(graph, r, e);
            } else {
                QVERIFY(r.Routes[e].isEmpty());
            }
        }
    }

    void treeRootsStandInTheFirstColumn()
    {
        // Roots 0 and 2 and the lone node 4 share the leftmost rank; their children do not.
        const LayoutGraph g = Graph(5, {{0, 1}, {2, 3}});
        const LayoutResult r = Arrange(LayoutStyle::Tree, g);
        const auto centre = [&](int i) { return Box(g, r, i).center().x(); };
        QCOMPARE(centre(0), centre(2));
        QCOMPARE(centre(0), centre(4));
        QVERIFY(centre(1) > centre(0));
        QCOMPARE(centre(1), centre(3));
    }

    void emptyAndLinklessGraphs_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("hierarchical") << int(LayoutStyle::Hierarchical);
        QTest::newRow("tree") << int(LayoutStyle::Tree);
    }

    void emptyAndLinklessGraphs()
    {
        QFETCH(int, style);
        // {} is an empty graph; it must give empty results, not an error.
        const LayoutResult empty = Arrange(LayoutStyle(style), {});
        QVERIFY(empty.TopLeft.isEmpty() && empty.Routes.isEmpty());

        const LayoutGraph lone = Graph(3, {});
        VerifyNoOverlap(lone, Arrange(LayoutStyle(style), lone));

        LayoutGraph tiny = Graph(2, {{0, 1}});
        // A node of zero size must still be placed without overlap.
        tiny.Nodes[0] = {0, 0};
        VerifyNoOverlap(tiny, Arrange(LayoutStyle(style), tiny));
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<LayoutGraph>("graph");
        // g is reassigned before each row, so every row carries exactly one fault.
        LayoutGraph g = Graph(2, {{0, 2}});
        QTest::newRow("link to a missing node") << g;
        g = Graph(2, {{-1, 0}});
        QTest::newRow("link from a negative node") << g;
        g = Graph(2, {{0, 1}});
        g.Nodes[1].Width = -1;
        QTest::newRow("negative width") << g;
        g = Graph(2, {{0, 1}});
        g.Nodes[0].Height = std::nan("");
        QTest::newRow("height not a number") << g;
        g = Graph(2, {{0, 1}});
        g.Nodes[0].Width = 1e12;
        QTest::newRow("width beyond Graphviz's reach") << g;
        // Each node alone is an accepted size; 3000 nodes a million wide and high together must be
        // refused.
        g = Graph(3000, {});
        for (LayoutNode& node : g.Nodes)
            node = {1e6, 1e6};
        QTest::newRow("too large together") << g;
    }

    void badInputIsRefused()
    {
        QFETCH(LayoutGraph, graph);
        // Every fault must be refused the same way by both styles.
        for (LayoutStyle style : {LayoutStyle::Hierarchical, LayoutStyle::Tree}) {
            const AppError e = ErrorOf([&] { Arrange(style, graph); });
            QCOMPARE(e.Number, ErrNo::InvalidProcedureCall);
            QVERIFY(!e.Description.isEmpty());
        }
    }

    void graphvizFailureIsRaisedWithItsWords()
    {
        DotRequest request;
        // An engine name Graphviz does not know makes the run fail; the error must quote it.
        request.Engine = "no-such-engine";
        const AppError e = ErrorOf([&] { RunGraphviz(Graph(2, {{0, 1}}), request); });
        QCOMPARE(e.Number, ErrNo::InternalError);
        QVERIFY2(e.Description.contains(QLatin1String("no-such-engine")), qPrintable(e.Description));
        // The context is still good afterwards.
        const LayoutGraph g = Graph(2, {{0, 1}});
        // An ordinary layout after the failure must still work.
        VerifyNoOverlap(g, Arrange(LayoutStyle::Hierarchical, g));
    }
};

QM_TEST_MAIN(TestLayout)
#include "test_layout.moc"
