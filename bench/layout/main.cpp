// Times both layouts on a random tree of 2,000 nodes (fixed seed) without cross links, then
// with 200 and with 500 random ones: the layout engine alone, LayoutExecute on a slice (the
// engine and moving the nodes and links, one undo step), the whole menu command (with the
// timeline's arrangement after it) and the Undo of that command. Prints the best and the median
// of a few runs, in wall-clock and in processor seconds (the second is steadier on a busy
// machine), and for the hierarchical command its ratio to the aim: under 1 s with 500 cross
// links. How readable each drawing is: the pairs of links (without a common node) that cross,
// and the links drawn over a node that is not one of their ends.
#include "CanvasModel.h"
#include "LinkGeometry.h"
#include "OffscreenRun.h"
#include "QtUi.h"
#include "UndoGroup.h"
#include "clsfrmMain.h"
#include "frmMain.h"
#include "frmPics.h"
#include "layouts.h"
#include "menucommands.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLineF>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace layout;

namespace {

constexpr int kNodes = 2000;
constexpr int kRuns = 3;

LayoutGraph RandomTree(int crossLinks)
{
    QRandomGenerator random(20240601);
    LayoutGraph g;
    for (int i = 0; i < kNodes; ++i)
        g.Nodes.append({900.0 + random.bounded(1500), 450.0 + random.bounded(450)});
    for (int i = 1; i < kNodes; ++i)
        g.Edges.append({random.bounded(i), i});
    for (int k = 0; k < crossLinks; ++k) {
        const int a = random.bounded(kNodes);
        int b = random.bounded(kNodes - 1);
        g.Edges.append({a, b >= a ? b + 1 : b});
    }
    return g;
}

// The graph as nodes and links of the canvas, the nodes in rows as a user might leave them.
void Fill(CanvasModel& canvas, const LayoutGraph& g)
{
    UndoSuspend quiet(canvas);
    const int first = canvas.nodeCount();
    for (int i = 0; i < g.Nodes.size(); ++i)
        canvas.Nodes().Add((i % 50) * 3000, (i / 50) * 1500, g.Nodes[i].Width, g.Nodes[i].Height);
    for (const LayoutEdge& e : g.Edges)
        canvas.AddLink(canvas.nodeAt(first + int(e.From)), canvas.nodeAt(first + int(e.To)));
}

// A message box would wait for a user no one is: the benchmark stops with its text.
class BenchUi : public QtUi {
public:
    int MsgBox(const QString& prompt, int, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(prompt));
        std::exit(1);
    }
};

// The grid cells (of a side of 2,000 twips) a box touches.
template <typename Visit>
void Cells(const QRectF& box, Visit visit)
{
    constexpr double side = 2000;
    for (int x = int(std::floor(box.left() / side)); x <= int(std::floor(box.right() / side)); ++x)
        for (int y = int(std::floor(box.top() / side)); y <= int(std::floor(box.bottom() / side)); ++y)
            visit((qint64(x) << 32) ^ quint32(y));
}

// Crossing pairs of links without a common node, and links over a node not their own, as drawn.
std::pair<qsizetype, qsizetype> Readability(CanvasModel& canvas)
{
    struct Segment {
        QLineF line;
        int link;
    };
    QList<Segment> segments;
    QHash<qint64, QList<int>> segmentsAt, nodesAt;
    for (int l = 0; l < canvas.linkCount(); ++l) {
        const QPolygonF route = LinkRoute(*canvas.linkAt(l));
        for (qsizetype i = 1; i < route.size(); ++i) {
            const int s = int(segments.size());
            segments.append({QLineF(route[i - 1], route[i]), l});
            Cells(QRectF(route[i - 1], route[i]).normalized(), [&](qint64 cell) { segmentsAt[cell].append(s); });
        }
    }
    for (int n = 0; n < canvas.nodeCount(); ++n)
        Cells(canvas.nodeAt(n)->bounds(), [&](qint64 cell) { nodesAt[cell].append(n); });
    const auto shareNode = [&canvas](int a, int b) {
        const CanvasLink *x = canvas.linkAt(a), *y = canvas.linkAt(b);
        return x->OriginNode() == y->OriginNode() || x->OriginNode() == y->DestinationNode()
            || x->DestinationNode() == y->OriginNode() || x->DestinationNode() == y->DestinationNode();
    };
    QSet<qint64> crossing, over;
    for (auto cell = segmentsAt.cbegin(); cell != segmentsAt.cend(); ++cell) {
        const QList<int>& here = cell.value();
        for (qsizetype i = 0; i < here.size(); ++i) {
            const Segment& a = segments[here[i]];
            for (qsizetype j = i + 1; j < here.size(); ++j) {
                const Segment& b = segments[here[j]];
                if (a.link != b.link && !shareNode(a.link, b.link)
                    && a.line.intersects(b.line, nullptr) == QLineF::BoundedIntersection)
                    crossing.insert((qint64(std::min(a.link, b.link)) << 32) | std::max(a.link, b.link));
            }
            const CanvasLink* link = canvas.linkAt(a.link);
            for (int n : nodesAt.value(cell.key())) {
                const CanvasNode* node = canvas.nodeAt(n);
                if (node == link->OriginNode() || node == link->DestinationNode())
                    continue;
                const QRectF inner = node->bounds().adjusted(20, 20, -20, -20);
                for (int k = 0; k <= 8; ++k)
                    if (inner.contains(a.line.pointAt(k / 8.0))) {
                        over.insert((qint64(a.link) << 32) | n);
                        break;
                    }
            }
        }
    }
    QSet<int> linksOver;
    for (qint64 pair : over)
        linksOver.insert(int(pair >> 32));
    return {crossing.size(), linksOver.size()};
}

struct Figures {
    double best = 1e9, median = 0, bestCpu = 1e9;
};

// Runs body kRuns times, each after prepare (not timed).
Figures Time(const std::function<void()>& prepare, const std::function<void()>& body)
{
    std::vector<double> seconds, cpu;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t started = std::clock();
        body();
        cpu.push_back(double(std::clock() - started) / CLOCKS_PER_SEC);
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    return {seconds.front(), seconds[seconds.size() / 2], cpu.front()};
}

void Print(const char* layout, int crossLinks, const char* what, const Figures& f)
{
    std::printf("%-13s %11d  %-15s %8.3f %9.3f %10.3f\n", layout, crossLinks, what, f.best, f.median, f.bestCpu);
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    QTemporaryDir work;
    PrepareOffscreenRun(work, QM_APP_DIR);
    QApplication app(argc, argv);
    BenchUi ui;
    Ui::install(&ui);

    std::printf("%-13s %11s  %-15s %8s %9s %10s\n", "layout", "cross links", "step", "best s", "median s",
                "best cpu s");
    for (int crossLinks : {0, 200, 500}) {
        const LayoutGraph g = RandomTree(crossLinks);
        for (const auto& [styleOfRun, name] :
             {std::pair{LayoutStyle::Hierarchical, "hierarchical"}, std::pair{LayoutStyle::Tree, "tree"}}) {
            const LayoutStyle style = styleOfRun; // a plain variable, which every compiler lets a lambda take
            auto* w = new frmMain;
            CanvasModel& canvas = *w->CurrentCanvas();
            Fill(canvas, g);
            const LayoutFlow& flow = style == LayoutStyle::Hierarchical ? frmPics::Load()->HFlow1 : frmPics::Load()->TFlow1;
            const auto command = style == LayoutStyle::Hierarchical ? LayoutHExecute : LayoutTreeExecute;
            const auto nothing = [] {};
            const auto undone = [&canvas] {
                if (canvas.undoStack()->canUndo())
                    canvas.Undo();
            };

            Print(name, crossLinks, "engine", Time(nothing, [&] { Arrange(style, g); }));
            Print(name, crossLinks, "LayoutExecute", Time(undone, [&] { flow.LayoutExecute(canvas); }));
            const Figures whole = Time(undone, [&] { command(*w); });
            Print(name, crossLinks, "command", whole);
            if (style == LayoutStyle::Hierarchical)
                std::printf("%-13s %11d  %-15s %8.2f x the aim (1 s) at best, %.2f in processor time\n", name,
                            crossLinks, "command", whole.best / 1.0, whole.bestCpu / 1.0);
            const auto [crossings, over] = Readability(canvas);
            std::printf("%-13s %11d  drawing         %lld link crossings, %lld links over a node\n", name, crossLinks,
                        (long long)crossings, (long long)over);
            Print(name, crossLinks, "Undo", Time([&] { command(*w); }, [&] { canvas.Undo(); }));

            w->clsSettings().Dirty = false;
            delete w;
        }
    }
    std::printf("aim: hierarchical command under 1 s with 500 cross links, the drawing as readable\n");
    return 0;
}
