// A slice of 10,000 nodes and 10,000 links with two bends each: building it, saving it to a
// canvas file and loading it back, and one undo step that moved every node. Prints the times and
// the model's heap bytes per node (every block it holds, large ones included).
#include "CanvasModel.h"
#include "HeapCount.h"
#include "UndoGroup.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {
constexpr int Nodes = 10000;
constexpr int Links = 10000;

// Builds the slice with undo suspended, so setting it up leaves no undo steps behind. Nodes sit on
// a grid of 100 columns, 2000 apart across and 1500 down: node 250 lands at (50 × 2000, 2 × 1500)
// = (100000, 3000).
void Build(CanvasModel& c)
{
    UndoSuspend quiet(c);
    for (int i = 0; i < Nodes; ++i) {
        CanvasNode* n = c.Nodes().Add((i % 100) * 2000.0, (i / 100) * 1500.0, 1300, 800);
        n->setKey(QUuid::createUuid().toString().toUpper());
        n->setDescription(QStringLiteral("Node %1").arg(i));
    }
    for (int i = 0; i < Links; ++i) {
        CanvasNode* from = c.nodeAt(i);
        // Links each node to the one a row down and a column right, wrapping past the end: node
        // 9950 links to (9950 + 101) % 10000 = 51.
        CanvasNode* to = c.nodeAt((i + 101) % Nodes);
        CanvasLink* l = from->OutLinks().Add(to);
        QList<QPointF> p = l->Points();
        // The ends the link got from Add are kept. The two points between them make the bends, 300
        // right of the start and 300 left of the end.
        const QPointF a = p.first(), b = p.last();
        l->setPoints({a, QPointF(a.x() + 300, a.y()), QPointF(b.x() - 300, b.y()), b});
    }
}

void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        // The model is made inside the loop, so its destruction is timed along with the build.
        CanvasModel c;
        Build(c);
        benchmark::DoNotOptimize(c.nodeCount());
    }
}

void BM_ModelBytesPerNode(benchmark::State& state)
{
    if (!HeapCounted()) {
        state.SkipWithError("the heap is not counted in this build");
        return;
    }
    for (auto _ : state) {
        // Taken before the model is allocated, so the model object itself counts in the figure.
        const size_t before = HeapBytesInUse();
        auto c = std::make_unique<CanvasModel>();
        Build(*c);
        state.counters["bytes_per_node"] = double(HeapBytesInUse() - before) / Nodes;
        {
            UndoSuspend quiet(*c);
            QList<CanvasLink*> links;
            for (int i = 0; i < c->linkCount(); ++i)
                links << c->linkAt(i);
            c->removeItems({}, links);
        }
        state.counters["bytes_per_node_without_links"] = double(HeapBytesInUse() - before) / Nodes;
    }
}

void BM_Save(benchmark::State& state)
{
    QTemporaryDir dir;
    CanvasModel c;
    Build(c);
    // Each iteration overwrites the same file; its size is read once, after the loop.
    const QString path = dir.filePath("big.qmcanvas");
    for (auto _ : state)
        c.SaveFile(path);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_SaveToBytes(benchmark::State& state)
{
    CanvasModel c;
    Build(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.saveToBytes());
}

void BM_Load(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.qmcanvas");
    {
        CanvasModel c;
        Build(c);
        c.SaveFile(path);
    }
    for (auto _ : state) {
        CanvasModel c;
        c.LoadFile(path);
        benchmark::DoNotOptimize(c.nodeCount());
        state.PauseTiming(); // not the teardown
        c.Nodes().Clear();
        state.ResumeTiming();
    }
}

void BM_SelectAllMoveAndUndo(benchmark::State& state)
{
    CanvasModel c;
    Build(c);
    double moveSeconds = 0, undoSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        c.SelectAll();
        {
            UndoGroup group(c, 1001);
            for (CanvasNode* n : c.SelNodes().list())
                n->setBounds(n->bounds().translated(150, 75));
        }
        auto t1 = std::chrono::steady_clock::now();
        c.Undo();
        auto t2 = std::chrono::steady_clock::now();
        c.clearSelection();
        moveSeconds += std::chrono::duration<double>(t1 - t0).count();
        undoSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Clearing the history each iteration keeps undo steps from piling up over the iterations.
        c.ClearUndo();
    }
    // The sums are averaged over iterations and turned into milliseconds per iteration.
    state.counters["select_and_move_ms"] = moveSeconds * 1000 / double(state.iterations());
    state.counters["undo_ms"] = undoSeconds * 1000 / double(state.iterations());
}
}

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
// One iteration is enough, since the counters hold the figures rather than the time.
BENCHMARK(BM_ModelBytesPerNode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllMoveAndUndo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A benchmark needs no screen: run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object exists before any benchmark runs and lives until Shutdown returns.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
