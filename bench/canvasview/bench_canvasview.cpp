// Drawing and hit-testing a slice of 10,000 nodes and 10,000 links: 15 frames of a 1920 x 1080
// view of it at zoom 150, 100, 50 and 25 and with the whole slice fitted, each zoom drawn by a new
// renderer (its first frame included), the first paint after the slice is loaded into a view at
// zoom 50 and fitted, a new view over the loaded slice, 15 fitted frames of a slice of 50,000
// nodes and links, 15 frames at zoom 100 and 50 of slices whose nodes carry texts of 2,234
// characters (cut short in their boxes, or in nodes sized to them), the view widget's own repaint,
// selecting everything, a node whose text of 200,000 to 20,000,000 characters has no space loaded
// and first painted (in a box of 240 x 140 pixels, and of 1,000 x 100,000 with its SVG and PNG
// pictures), the paints after a zoom of a node too short for one line of such a text, a node
// holding one line of 2,000,000 characters across, 1e9 twips wide or sized to it, indexing the
// slice, NodeAtPoint and LinkAtPoint, and the heap the slice and its index take. Prints the times and
// the figures; where there is an aim, the median, the worst and the worst's ratio to the aim
// (1 or less meets it), and the median and the worst of the processor time the frames took on
// their thread, which a machine shared with other work lengthens less than the clock's.
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasPictures.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "HeapCount.h"
#include "PaintCount.h"
#include "UndoGroup.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <cmath>
#include <map>
#include <memory>

namespace {
constexpr int Nodes = 10000;
constexpr int BigNodes = 50000;
constexpr double StepX = 2000, StepY = 1500;
const QSize Screen(1920, 1080);
// The aims: every frame within one refresh of a 60 Hz screen, a fitted 50,000-node slice within
// two, and a node with its share of the links and of the index within 1.2 KB.
constexpr double FrameAimMs = 16;
constexpr double BigFrameAimMs = 33;
constexpr double BytesPerNodeAim = 1200;
constexpr int FrameCount = 15;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A square grid of nodes (the 10,000 as 100 x 100), each linked to its right or lower neighbour;
// a few shapes, colours and texts.
void Build(CanvasModel& c, int nodes = Nodes)
{
    UndoSuspend quiet(c);
    QRandomGenerator random(7);
    const int columns = int(std::ceil(std::sqrt(double(nodes))));
    const int links = nodes;
    for (int i = 0; i < nodes; ++i) {
        CanvasNode* n = c.Nodes().Add((i % columns) * StepX + 300, (i / columns) * StepY + 300, 1300, 800);
        n->setDescription(QStringLiteral("Node %1").arg(i));
        n->setShape(int(random.bounded(4)));
        n->setFillColor(RGB(200 + int(random.bounded(55)), 220, 240));
    }
    for (int i = 0; i < links; ++i) {
        const bool right = (i % columns) != columns - 1 && i + 1 < nodes
                           && (random.bounded(2) == 0 || i + columns >= nodes);
        CanvasLink* l = c.AddLink(c.nodeAt(i), c.nodeAt(right ? i + 1 : (i + columns) % nodes));
        if (i % 10 == 0)
            l->setText(QStringLiteral("link %1").arg(i));
    }
    // The grid as the program sets it up.
    c.setGridLines(true);
    c.setStyleOption(2);
    c.setColorOption(RGB(224, 224, 224));
}

CanvasModel& Slice(int nodes = Nodes)
{
    static std::map<int, std::unique_ptr<CanvasModel>> slices;
    std::unique_ptr<CanvasModel>& c = slices[nodes];
    if (!c) {
        c = std::make_unique<CanvasModel>();
        Build(*c, nodes);
    }
    return *c;
}

// The zoom (percent) at which the whole slice fits the screen.
double FittedZoom(int nodes = Nodes)
{
    const CanvasModel& c = Slice(nodes);
    return std::min(Screen.width() / (c.ExtentWidth() / 15), Screen.height() / (c.ExtentHeight() / 15)) * 100;
}

// The mapping of a screen centred on the slice at a zoom.
CanvasMapping Centred(double zoom, int nodes = Nodes)
{
    const CanvasModel& c = Slice(nodes);
    const QPointF centre(c.ExtentWidth() / 2, c.ExtentHeight() / 2);
    const QPointF half(Screen.width() / 2.0 * 1500 / zoom, Screen.height() / 2.0 * 1500 / zoom);
    const QPointF origin = zoom < FittedZoom(nodes) + 1e-9 ? QPointF(0, 0) : centre - half;
    return CanvasMapping::atZoom(origin, zoom, zoom);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times of one kind of frame, in ms: as the clock on the wall saw them and as the processor
// spent them on this thread (which other programs on a shared machine do not lengthen).
struct Frames {
    std::vector<double> wall, cpu;
    struct Start {
        Clock::time_point wall = Clock::now();
        double cpu = ThreadCpuSeconds();
    };
    void add(const Start& start)
    {
        wall.push_back(Seconds(start.wall) * 1000);
        cpu.push_back((ThreadCpuSeconds() - start.cpu) * 1000);
    }
};

// The median and the worst of the frames, and the worst's ratio to the aim.
void Report(benchmark::State& state, const Frames& frames, double aimMs)
{
    state.counters["median_ms"] = Median(frames.wall);
    state.counters["worst_ms"] = Worst(frames.wall);
    state.counters["worst_to_aim"] = Worst(frames.wall) / aimMs;
    state.counters["median_cpu_ms"] = Median(frames.cpu);
    state.counters["worst_cpu_ms"] = Worst(frames.cpu);
}

// 15 frames of a screen of the slice as the view paints it (grid, items at the view's level of
// detail, the handles of whatever is selected), drawn by a renderer made for the zoom: its first
// frame, with nothing kept from before, counts as much as the others.
void PaintFrames(benchmark::State& state, CanvasModel& c, const CanvasMapping& map, double aimMs = FrameAimMs)
{
    CanvasIndex index(c);
    index.nodeAt(QPointF(0, 0)); // the index up to date
    // The screen's memory in use already, as a window's is.
    QImage image(Screen, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    RenderOptions options;
    options.detail = RenderOptions::Detail::Interactive;
    options.grid = true;
    options.selection = true;
    const QRectF area(QPointF(0, 0), Screen);
    Frames frames;
    for (auto _ : state) {
        CanvasRenderer renderer(c, index);
        for (int i = 0; i < FrameCount; ++i) {
            const Frames::Start start;
            QPainter p(&image);
            renderer.paint(p, map, area, options);
            p.end();
            frames.add(start);
        }
    }
    state.counters["zoom_percent"] = map.factor() * 100;
    state.counters["items_drawn"] = double(index.itemsIn(map.toDiagram(area)).size());
    state.counters["first_ms"] = frames.wall.empty() ? 0 : frames.wall.front();
    state.counters["first_cpu_ms"] = frames.cpu.empty() ? 0 : frames.cpu.front();
    Report(state, frames, aimMs);
}

void Paint(benchmark::State& state, double zoom, int nodes = Nodes, double aimMs = FrameAimMs)
{
    PaintFrames(state, Slice(nodes), Centred(zoom, nodes), aimMs);
}

void BM_FramesZoom150(benchmark::State& state)
{
    Paint(state, 150);
}

void BM_FramesZoom100(benchmark::State& state)
{
    Paint(state, 100);
}

void BM_FramesZoom50(benchmark::State& state)
{
    Paint(state, 50);
}

void BM_FramesZoom25(benchmark::State& state)
{
    Paint(state, 25);
}

void BM_FramesWholeSliceFitted(benchmark::State& state)
{
    Paint(state, FittedZoom());
}

void BM_FramesFitted50kNodes(benchmark::State& state)
{
    Paint(state, FittedZoom(BigNodes), BigNodes, BigFrameAimMs);
}

// A text of 2,234 characters: words in sentences, a line break after every few of them.
QString LongText(int number)
{
    QString text = QStringLiteral("Node %1: ").arg(number);
    const QString sentence = QStringLiteral("Words of a node's text run on past what its box can hold, ");
    for (int i = 0; text.size() < 2234; ++i)
        text += sentence + (i % 3 == 2 ? QStringLiteral("\r\n") : QString());
    text.truncate(2234);
    return text;
}

// The slice of Build with a text of 2,234 characters in each node, cut short in its box.
CanvasModel& LongTextSlice()
{
    static std::unique_ptr<CanvasModel> c;
    if (!c) {
        c = std::make_unique<CanvasModel>();
        Build(*c);
        UndoSuspend quiet(*c);
        for (int i = 0; i < c->nodeCount(); ++i)
            c->nodeAt(i)->setDescription(LongText(i));
    }
    return *c;
}

// 900 nodes of such texts, each sized to its text (AutoSize 3), in a square grid a little apart.
CanvasModel& SizedToTextSlice()
{
    static std::unique_ptr<CanvasModel> c;
    if (!c) {
        c = std::make_unique<CanvasModel>();
        UndoSuspend quiet(*c);
        for (int i = 0; i < 900; ++i) {
            CanvasNode* n = c->Nodes().Add(0, 0, 100, 100);
            n->setDescription(LongText(i));
            n->setShape(i % 3);
            n->setFillColor(RGB(255, 242, 204));
            n->setAutoSize(3);
            n->setBounds(AutoSizedBounds(*n));
        }
        double width = 0, height = 0;
        for (const CanvasNode* n : c->Nodes()) {
            width = std::max(width, n->Width());
            height = std::max(height, n->Height());
        }
        for (int i = 0; i < 900; ++i) {
            CanvasNode* n = c->nodeAt(i);
            n->setBounds(QRectF(QPointF(300 + (i % 30) * (width + 600), 300 + (i / 30) * (height + 600)), n->bounds().size()));
        }
    }
    return *c;
}

// A screen at a zoom with the slice's top left corner at its own.
CanvasMapping TopLeft(double zoom)
{
    return CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom);
}

void BM_FramesLongTextsZoom100(benchmark::State& state)
{
    PaintFrames(state, LongTextSlice(), TopLeft(100));
}

void BM_FramesLongTextsZoom50(benchmark::State& state)
{
    PaintFrames(state, LongTextSlice(), TopLeft(50));
}

void BM_FramesTextsSizedToThemZoom100(benchmark::State& state)
{
    PaintFrames(state, SizedToTextSlice(), TopLeft(100));
}

void BM_FramesTextsSizedToThemZoom50(benchmark::State& state)
{
    PaintFrames(state, SizedToTextSlice(), TopLeft(50));
}

// A view sized so that its viewport, inside the frame and the scroll bars, is the screen.
void FitViewport(CanvasView& view)
{
    view.resize(Screen);
    view.show();
    for (int i = 0; i < 4 && view.viewport()->size() != Screen; ++i) {
        view.resize(view.size() + Screen - view.viewport()->size());
        QCoreApplication::processEvents();
    }
}

// A view made first, then the slice loaded into its canvas, as a map is opened: the time from
// the end of the load to the end of the view's first paint (the event loop taking note of the new
// items, then painting), 15 times, at a zoom (0 fits the slice), and, as a figure, the load itself
// with the view following it.
void LoadIntoAViewAndFirstPaint(benchmark::State& state, int zoom)
{
    const QByteArray bytes = Slice().saveToBytes();
    double loadSeconds = 0, bareSeconds = 0;
    Frames frames;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<CanvasModel>();
        c->setxZoom(zoom);
        c->setyZoom(zoom);
        auto view = std::make_unique<CanvasView>(c.get());
        FitViewport(*view);
        if (zoom != 0) {
            const CanvasMapping centre = Centred(zoom);
            view->setScrollX(centre.origin.x());
            view->setScrollY(centre.origin.y());
        }
        QCoreApplication::processEvents(); // the window shown with its empty canvas
        PaintCount count;
        view->viewport()->installEventFilter(&count);
        const Clock::time_point start = Clock::now();
        c->loadFromBytes(bytes);
        loadSeconds += Seconds(start);
        state.ResumeTiming();
        const Frames::Start loaded;
        while (count.paints == 0)
            QCoreApplication::processEvents();
        frames.add(loaded);
        state.PauseTiming();
        view.reset();
        c.reset();
        // The same load without a view, for what indexing adds to it.
        CanvasModel alone;
        const Clock::time_point bare = Clock::now();
        alone.loadFromBytes(bytes);
        bareSeconds += Seconds(bare);
        state.ResumeTiming();
    }
    state.counters["load_ms"] = loadSeconds * 1000 / double(state.iterations());
    state.counters["load_without_view_ms"] = bareSeconds * 1000 / double(state.iterations());
    Report(state, frames, FrameAimMs);
}

void BM_LoadIntoAViewAndFirstPaintZoom50(benchmark::State& state)
{
    LoadIntoAViewAndFirstPaint(state, 50);
}

void BM_LoadIntoAViewAndFirstPaintFitted(benchmark::State& state)
{
    LoadIntoAViewAndFirstPaint(state, 0);
}

// A new view over a canvas already loaded, the whole slice fitted: making the view, which
// indexes the slice as it is made, and its first paint; 15 times.
void BM_NewViewFittedFirstPaint(benchmark::State& state)
{
    CanvasModel& c = Slice();
    c.setxZoom(0);
    c.setyZoom(0);
    Frames frames;
    for (auto _ : state) {
        const Frames::Start start;
        CanvasView view(&c);
        FitViewport(view);
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QCoreApplication::processEvents();
        view.viewport()->render(&image);
        frames.add(start);
        state.PauseTiming();
        state.counters["zoom_percent"] = view.zoomX();
        state.ResumeTiming();
    }
    Report(state, frames, FrameAimMs);
    c.setxZoom(100);
    c.setyZoom(100);
}

void BM_ViewWidgetRepaint(benchmark::State& state)
{
    CanvasView view(&Slice());
    FitViewport(view);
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
    FitViewport(view);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        c.SelectAll();
        QCoreApplication::processEvents();
        c.clearSelection();
        QCoreApplication::processEvents();
    }
}

QString TextWithoutSpaces(qsizetype length)
{
    QString text;
    text.reserve(length);
    const QString letters = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789");
    while (text.size() < length)
        text += letters;
    text.truncate(length);
    return text;
}

// A slice of one node (its width and height in pixels the second and third arguments) whose text
// runs to that many characters without a space, loaded into a shown view as a map is opened: the
// time from the start of the load to the end of the view's first paint, and, as figures, the
// slice's picture drawn afterwards, its PNG and SVG files (clock and processor) and the load alone.
void BM_LongTextWithoutSpaces(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    QByteArray bytes;
    {
        CanvasModel source;
        CanvasNode* n = source.Nodes().Add(300, 300, double(state.range(1)) * 15, double(state.range(2)) * 15);
        n->setDescription(TextWithoutSpaces(length));
        bytes = source.saveToBytes();
    }
    double loadSeconds = 0, pictureSeconds = 0;
    Frames files;
    Frames frames;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<CanvasModel>();
        auto view = std::make_unique<CanvasView>(c.get());
        FitViewport(*view);
        QCoreApplication::processEvents(); // the window shown with its empty canvas
        PaintCount count;
        view->viewport()->installEventFilter(&count);
        state.ResumeTiming();
        const Frames::Start start;
        const Clock::time_point loading = Clock::now();
        c->loadFromBytes(bytes);
        loadSeconds += Seconds(loading);
        while (count.paints == 0)
            QCoreApplication::processEvents();
        frames.add(start);
        state.PauseTiming();
        const Clock::time_point picture = Clock::now();
        benchmark::DoNotOptimize(CanvasPictureImage(*c));
        pictureSeconds += Seconds(picture);
        const Frames::Start png;
        benchmark::DoNotOptimize(CanvasPicturePng(*c));
        files.add(png);
        const Frames::Start svg;
        benchmark::DoNotOptimize(CanvasPictureSvg(*c));
        files.add(svg);
        view.reset();
        c.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["characters"] = double(length);
    state.counters["load_ms"] = loadSeconds * 1000 / n;
    state.counters["picture_ms"] = pictureSeconds * 1000 / n;
    double pngMs = 0, pngCpuMs = 0, svgMs = 0, svgCpuMs = 0;
    for (size_t i = 0; i + 1 < files.wall.size(); i += 2) {
        pngMs += files.wall[i] / n;
        pngCpuMs += files.cpu[i] / n;
        svgMs += files.wall[i + 1] / n;
        svgCpuMs += files.cpu[i + 1] / n;
    }
    state.counters["png_ms"] = pngMs;
    state.counters["png_cpu_ms"] = pngCpuMs;
    state.counters["svg_ms"] = svgMs;
    state.counters["svg_cpu_ms"] = svgCpuMs;
    Report(state, frames, FrameAimMs);
}

// A node of 240 x 20 pixels, too short for one line of its text of 2,000,000 characters without a
// space, painted by one renderer after each change of zoom (100 to 104 %, over again): each paint
// lays the text out anew.
void BM_LongTextInANodeTooShortForALine(benchmark::State& state)
{
    CanvasModel c;
    c.Nodes().Add(300, 300, 3600, 300)->setDescription(TextWithoutSpaces(2'000'000));
    CanvasIndex index(c);
    QImage image(QSize(400, 200), QImage::Format_ARGB32_Premultiplied);
    RenderOptions options;
    options.detail = RenderOptions::Detail::Interactive;
    CanvasRenderer renderer(c, index);
    Frames frames;
    int zoom = 0;
    for (auto _ : state) {
        const Frames::Start start;
        QPainter p(&image);
        renderer.paint(p, TopLeft(100 + zoom++ % 5), QRectF(0, 0, 400, 200), options);
        p.end();
        frames.add(start);
    }
    Report(state, frames, FrameAimMs);
}

// A node holding one line of 2,000,000 characters in words, 60 pixels tall: 1e9 twips wide (the
// argument 0), or sized to its text (1), as the program sizes a node that follows its text when
// the text changes. Loaded into a shown view at zoom 100, its top left corner in view: the time
// from the start of the load to the end of the view's first paint, the view's repaints after it
// (15), and, as figures, the time the sizing took, the time it takes again after a letter typed in
// the middle of the line and then one at its start, and the node's width in pixels.
void BM_OneLongLineAcrossANode(benchmark::State& state)
{
    const bool sized = state.range(0) != 0;
    QString line;
    line.reserve(2'000'000 + 64);
    const QString words = QStringLiteral("Abcdefghij klmnopqrstuvwxyz0123456789 ");
    while (line.size() < 2'000'000)
        line += words;
    line.truncate(2'000'000);
    double fitSeconds = 0, refitMiddleSeconds = 0, refitStartSeconds = 0, width = 0;
    QByteArray bytes;
    {
        CanvasModel source;
        CanvasNode* n = source.Nodes().Add(300, 300, 1e9, 900);
        n->setDescription(line);
        if (sized) {
            n->setAutoSize(3);
            const Clock::time_point fitting = Clock::now();
            const QRectF box = AutoSizedBounds(*n);
            fitSeconds = Seconds(fitting);
            // Fitted again after a letter typed in the middle of the line, then one at its start.
            QString typed = line;
            for (qsizetype at : {line.size() / 2, qsizetype(0)}) {
                typed.insert(at, QLatin1Char('x'));
                n->setDescription(typed);
                const Clock::time_point refitting = Clock::now();
                AutoSizedBounds(*n);
                (at == 0 ? refitStartSeconds : refitMiddleSeconds) = Seconds(refitting);
            }
            // The line as it was, as last fitted.
            n->setDescription(line);
            AutoSizedBounds(*n);
            n->setBounds(box);
        }
        width = n->bounds().width() / 15;
        bytes = source.saveToBytes();
    }
    Frames first, repaints;
    for (auto _ : state) {
        auto c = std::make_unique<CanvasModel>();
        auto view = std::make_unique<CanvasView>(c.get());
        FitViewport(*view);
        QCoreApplication::processEvents();
        PaintCount count;
        view->viewport()->installEventFilter(&count);
        const Frames::Start start;
        c->loadFromBytes(bytes);
        while (count.paints == 0)
            QCoreApplication::processEvents();
        first.add(start);
        for (int i = 0; i < FrameCount; ++i) {
            const Frames::Start repaint;
            view->viewport()->repaint();
            repaints.add(repaint);
        }
    }
    state.counters["fit_ms"] = fitSeconds * 1000;
    state.counters["refit_middle_ms"] = refitMiddleSeconds * 1000;
    state.counters["refit_start_ms"] = refitStartSeconds * 1000;
    state.counters["node_width_px"] = width;
    state.counters["first_ms"] = Median(first.wall);
    state.counters["first_cpu_ms"] = Median(first.cpu);
    Report(state, repaints, FrameAimMs);
}

void BM_IndexTheSlice(benchmark::State& state)
{
    CanvasModel& c = Slice();
    for (auto _ : state) {
        CanvasIndex index(c);
        benchmark::DoNotOptimize(index.nodeAt(QPointF(1000, 1000)));
    }
}

// The heap the slice takes, and the heap its index takes on top, in bytes per node.
void BM_HeapBytesPerNode(benchmark::State& state)
{
    if (!HeapCounted()) {
        state.SkipWithError("the heap is not counted in this build");
        return;
    }
    {
        // The program's caches that live for good (fonts measured, shapes made) come first, so
        // that the figures hold only what the slice and its index take.
        CanvasModel warm;
        Build(warm);
        CanvasIndex index(warm);
    }
    for (auto _ : state) {
        const std::size_t start = HeapBytesInUse();
        auto c = std::make_unique<CanvasModel>();
        Build(*c);
        const std::size_t model = HeapBytesInUse() - start;
        auto index = std::make_unique<CanvasIndex>(*c);
        index->nodeAt(QPointF(1000, 1000));
        const std::size_t indexed = HeapBytesInUse() - start - model;
        state.counters["model_bytes_per_node"] = double(model) / Nodes;
        state.counters["index_bytes_per_node"] = double(indexed) / Nodes;
        state.counters["together_bytes_per_node"] = double(model + indexed) / Nodes;
        state.counters["together_to_aim"] = double(model + indexed) / Nodes / BytesPerNodeAim;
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
        const Clock::time_point t0 = Clock::now();
        for (const QPointF& p : points)
            found += hit(view, p) != nullptr;
        seconds += Seconds(t0);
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

// What a running program has done long before it draws a slice (finding its fonts, drawing a
// first text): done once, with a font size no benchmark draws, so that it is not timed as part of
// the first frame measured.
void WarmUp()
{
    CanvasModel c;
    CanvasNode* n = c.Nodes().Add(0, 0, 3000, 1500);
    n->setDescription(QStringLiteral("Warm up"));
    ::Font font;
    font.setSize(23);
    n->setFont(font);
    CanvasIndex index(c);
    QImage image(QSize(200, 100), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), QRectF(0, 0, 200, 100), RenderOptions());
}

// Paint times are reported as the mean and the least of a few runs: on a machine shared with
// other work the least is the one that says what the code costs.
double Least(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

#define QM_PAINT_BENCHMARK(name)                                                                                      \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("least", Least)->ReportAggregatesOnly()

// Frames are timed one by one: each reports its median and its worst of 15.
#define QM_FRAMES_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)

QM_FRAMES_BENCHMARK(BM_FramesZoom150)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesZoom100)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesZoom50)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesZoom25)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesWholeSliceFitted)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_LoadIntoAViewAndFirstPaintZoom50)->Iterations(FrameCount);
QM_FRAMES_BENCHMARK(BM_LoadIntoAViewAndFirstPaintFitted)->Iterations(FrameCount);
QM_FRAMES_BENCHMARK(BM_NewViewFittedFirstPaint)->Iterations(FrameCount);
QM_FRAMES_BENCHMARK(BM_FramesFitted50kNodes)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesLongTextsZoom100)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesLongTextsZoom50)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesTextsSizedToThemZoom100)->Iterations(1);
QM_FRAMES_BENCHMARK(BM_FramesTextsSizedToThemZoom50)->Iterations(1);
QM_PAINT_BENCHMARK(BM_ViewWidgetRepaint);
BENCHMARK(BM_SelectAllWithTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTextWithoutSpaces)
    ->Args({200'000, 240, 140})
    ->Args({2'000'000, 240, 140})
    ->Args({20'000'000, 240, 140})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LongTextWithoutSpaces)->Args({2'000'000, 1000, 100'000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongTextInANodeTooShortForALine)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneLongLineAcrossANode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IndexTheSlice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapBytesPerNode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NodeAtPoint1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkAtPoint1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // A benchmark needs no screen: run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WarmUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
