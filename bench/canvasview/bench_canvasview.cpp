// Drawing and hit-testing a slice of 10,000 nodes and 10,000 links: a 1920 x 1080 view of it at
// zoom 100, the whole slice at the zoom that fits it into the same picture, the view widget's own
// repaint, selecting everything, indexing the slice for its first paint, and NodeAtPoint and
// LinkAtPoint. Prints the times.
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "UndoGroup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {
constexpr int Columns = 100;
constexpr int Nodes = 10000;
constexpr int Links = 10000;
constexpr double StepX = 2000, StepY = 1500;
const QSize Screen(1920, 1080);

// A grid of nodes, each linked to its right or lower neighbour; a few shapes, colours and texts.
void Build(CanvasModel& c)
{
    UndoSuspend quiet(c);
    QRandomGenerator random(7);
    for (int i = 0; i < Nodes; ++i) {
        CanvasNode* n = c.Nodes().Add((i % Columns) * StepX + 300, (i / Columns) * StepY + 300, 1300, 800);
        n->setDescription(QStringLiteral("Node %1").arg(i));
        n->setShape(int(random.bounded(4)));
        n->setFillColor(RGB(200 + int(random.bounded(55)), 220, 240));
    }
    for (int i = 0; i < Links; ++i) {
        const bool right = (i % Columns) != Columns - 1 && (random.bounded(2) == 0 || i / Columns == Nodes / Columns - 1);
        CanvasLink* l = c.AddLink(c.nodeAt(i), c.nodeAt(right ? i + 1 : (i + Columns) % Nodes));
        if (i % 10 == 0)
            l->setText(QStringLiteral("link %1").arg(i));
    }
}

CanvasModel& Slice()
{
    static CanvasModel* c = [] {
        auto* m = new CanvasModel;
        Build(*m);
        return m;
    }();
    return *c;
}

void Paint(benchmark::State& state, const CanvasMapping& map)
{
    CanvasModel& c = Slice();
    CanvasIndex index(c);
    CanvasRenderer renderer(c, index);
    QImage image(Screen, QImage::Format_ARGB32_Premultiplied);
    RenderOptions options;
    options.grid = true;
    options.selection = true;
    const QRectF area(QPointF(0, 0), Screen);
    index.itemsIn(map.toDiagram(area)); // indexed before the clock runs
    for (auto _ : state) {
        QPainter p(&image);
        renderer.paint(p, map, area, options);
    }
    state.counters["items_drawn"] = double(index.itemsIn(map.toDiagram(area)).size());
}

void BM_PaintViewportZoom100(benchmark::State& state)
{
    // The grid as the program sets it up.
    Slice().setGridLines(true);
    Slice().setStyleOption(2);
    Slice().setColorOption(RGB(224, 224, 224));
    Paint(state, CanvasMapping::atZoom(QPointF(60000, 45000), 100, 100));
}

void BM_PaintWholeSliceFitted(benchmark::State& state)
{
    CanvasModel& c = Slice();
    const double zoom = std::min(Screen.width() / (c.ExtentWidth() / 15), Screen.height() / (c.ExtentHeight() / 15)) * 100;
    state.counters["zoom_percent"] = zoom;
    Paint(state, CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom));
}

void BM_ViewWidgetRepaint(benchmark::State& state)
{
    CanvasView view(&Slice());
    view.resize(Screen);
    view.show(); // lays the viewport out
    view.setScrollX(60000);
    view.setScrollY(45000);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
    for (auto _ : state)
        view.viewport()->render(&image);
    state.counters["viewport_width"] = view.viewport()->width();
    state.counters["viewport_height"] = view.viewport()->height();
}

// Selecting every item of the slice and clearing the selection again, with the view following.
void BM_SelectAllWithTheView(benchmark::State& state)
{
    CanvasModel& c = Slice();
    CanvasView view(&c);
    view.resize(Screen);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        c.SelectAll();
        QCoreApplication::processEvents();
        c.clearSelection();
        QCoreApplication::processEvents();
    }
}

void BM_IndexTheSlice(benchmark::State& state)
{
    CanvasModel& c = Slice();
    for (auto _ : state) {
        CanvasIndex index(c);
        benchmark::DoNotOptimize(index.nodeAt(QPointF(1000, 1000)));
    }
}

// Times 1000 hit tests at random points of the slice, in microseconds a call.
template <class Hit>
void TimeHits(benchmark::State& state, quint32 seed, Hit&& hit)
{
    CanvasModel& c = Slice();
    CanvasView view(&c);
    QRandomGenerator random(seed);
    std::vector<QPointF> points;
    for (int i = 0; i < 1000; ++i)
        points.emplace_back(random.bounded(c.ExtentWidth()), random.bounded(c.ExtentHeight()));
    hit(view, QPointF(0, 0)); // indexed before the clock runs
    int found = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QPointF& p : points)
            found += hit(view, p) != nullptr;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_per_call"] = seconds * 1e6 / (1000.0 * double(state.iterations()));
    state.counters["hit_share"] = double(found) / (1000.0 * double(state.iterations()));
}

void BM_NodeAtPoint1000(benchmark::State& state)
{
    TimeHits(state, 11, [](CanvasView& v, const QPointF& p) { return v.NodeAtPoint(p.x(), p.y()); });
}

void BM_LinkAtPoint1000(benchmark::State& state)
{
    TimeHits(state, 13, [](CanvasView& v, const QPointF& p) { return v.LinkAtPoint(p.x(), p.y()); });
}
}

BENCHMARK(BM_PaintViewportZoom100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWholeSliceFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewWidgetRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllWithTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexTheSlice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeAtPoint1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkAtPoint1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
