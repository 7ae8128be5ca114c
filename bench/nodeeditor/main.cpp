// The two editors of a node's text opened on a text of a few words (kind 0), of 200,000 and
// 2,000,000 characters without a space (kind 1) and of 2,000,000 characters in words (kind 2): the
// in-place editor, from the request (F2) until the editor is drawn over the node, and the node
// dialog, from its making until its Text tab, clicked, is drawn. Then, in the open editor, a
// letter typed at the start and one at the end of the text, each until drawn; in place also the
// canvas zoomed under the editor, until the editor is drawn again, Enter, which keeps the text in
// a node sized to it, until the canvas is drawn again; and, on a node larger than the view, the
// canvas scrolled and zoomed under the editor, each until the editor is drawn again.
// Prints the median and the worst of the clock's times and of the processor time of this thread
// (which other work on a shared machine lengthens less), and the worst's ratio to the aim: ready
// for typing within 1 s, within 3 s for 2,000,000 characters; a key, a scroll, a zoom and Enter
// within 100 ms.
#include "CanvasModel.h"
#include "CanvasView.h"
#include "HeadlessWindow.h"
#include "NodeTextEditor.h"
#include "NodeTexts.h"
#include "OffscreenRun.h"
#include "PaintCount.h"
#include "QtUi.h"
#include "StepTimes.h"
#include "frmNodeDialog.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <benchmark/benchmark.h>
#include <memory>

namespace {
enum TextKind { FewWords, NoSpace, InWords };

QString Text(qsizetype length, int kind)
{
    if (kind == FewWords)
        return QStringLiteral("Plan the launch\r\nwith the team");
    return kind == NoSpace ? nodetexts::WithoutSpace(length) : nodetexts::InWords(length);
}

double AimMs(qsizetype length)
{
    return length >= 2'000'000 ? 3000 : 1000;
}

constexpr double StepAimMs = 100;

void Report(benchmark::State& state, const char* name, const StepTimes& times, double aimMs = 0)
{
    const std::string n(name);
    state.counters[n + "_ms"] = Median(times.wall);
    state.counters[n + "_worst_ms"] = Worst(times.wall);
    state.counters[n + "_cpu_ms"] = Median(times.cpu);
    state.counters[n + "_worst_cpu_ms"] = Worst(times.cpu);
    if (aimMs > 0)
        state.counters[n + "_worst_to_aim"] = Worst(times.wall) / aimMs;
}

void Key(QWidget* to, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// Ctrl+Home or Ctrl+End and a letter in an editor, until it is drawn again.
void TypeAt(QAbstractScrollArea* editor, int where, StepTimes& times)
{
    Key(editor, where, Qt::ControlModifier);
    DrainEvents();
    const StepTimes::Start start;
    UntilPainted(editor->viewport(), [&] { Key(editor, Qt::Key_X, {}, QStringLiteral("x")); });
    times.add(start);
}

void BM_EditInPlace(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    const QString text = Text(length, int(state.range(1)));
    CanvasModel c;
    CanvasNode* node = c.Nodes().Add(1500, 1500, 4500, 3000);
    node->setDescription(text);
    node->setAutoSize(3);
    node->setBounds(QRectF(1500, 1500, 4500, 3000));
    c.ClearUndo();
    CanvasView view(&c);
    view.resize(1200, 800);
    UntilPainted(view.viewport(), [&] { view.show(); });
    StepTimes open, keyStart, keyEnd, zoom, enter;
    for (auto _ : state) {
        const StepTimes::Start start;
        view.editText(node);
        auto* editor = view.findChild<NodeTextEditor*>();
        UntilPainted(editor->viewport());
        open.add(start);
        state.PauseTiming();
        TypeAt(editor, Qt::Key_Home, keyStart);
        TypeAt(editor, Qt::Key_End, keyEnd);
        DrainEvents();
        const StepTimes::Start zoomed;
        UntilPainted(editor->viewport(), [&] {
            c.setxZoom(150);
            c.setyZoom(150);
        });
        zoom.add(zoomed);
        DrainEvents();
        const StepTimes::Start kept;
        UntilPainted(view.viewport(), [&] { Key(editor, Qt::Key_Return); });
        enter.add(kept);
        // As it was: the text, the box, the zoom and the scroll.
        c.Undo();
        c.ClearUndo();
        c.setxZoom(100);
        c.setyZoom(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UntilPainted(view.viewport());
        state.ResumeTiming();
    }
    state.counters["characters"] = double(text.size());
    Report(state, "open", open, AimMs(length));
    Report(state, "key_start", keyStart, StepAimMs);
    Report(state, "key_end", keyEnd, StepAimMs);
    Report(state, "zoom", zoom, StepAimMs);
    Report(state, "enter", enter, StepAimMs);
}

// The canvas scrolled and zoomed under the in-place editor open on a node larger than the view,
// each until the editor is drawn again: the editor covers the part of the node around the view.
void BM_EditLargeNode(benchmark::State& state)
{
    const QString text = Text(state.range(0), int(state.range(1)));
    CanvasModel c;
    CanvasNode* node = c.Nodes().Add(1500, 1500, 300000, 300000);
    node->setDescription(text);
    CanvasView view(&c);
    view.resize(1200, 800);
    UntilPainted(view.viewport(), [&] { view.show(); });
    StepTimes scroll, zoom;
    for (auto _ : state) {
        state.PauseTiming();
        view.editText(node);
        auto* editor = view.findChild<NodeTextEditor*>();
        UntilPainted(editor->viewport());
        DrainEvents();
        state.ResumeTiming();
        const StepTimes::Start scrolled;
        UntilPainted(editor->viewport(), [&] {
            view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 40);
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 40);
        });
        scroll.add(scrolled);
        state.PauseTiming();
        DrainEvents();
        state.ResumeTiming();
        const StepTimes::Start zoomed;
        UntilPainted(editor->viewport(), [&] {
            c.setxZoom(150);
            c.setyZoom(150);
        });
        zoom.add(zoomed);
        state.PauseTiming();
        Key(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        c.setxZoom(100);
        c.setyZoom(100);
        view.setScrollX(0);
        view.setScrollY(0);
        UntilPainted(view.viewport());
        state.ResumeTiming();
    }
    state.counters["characters"] = double(text.size());
    Report(state, "scroll", scroll, StepAimMs);
    Report(state, "zoom", zoom, StepAimMs);
}

void BM_NodeDialogTextTab(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    const QString text = Text(length, int(state.range(1)));
    HeadlessWindow window;
    CanvasModel& canvas = window.canvases.isEmpty() ? *window.AddCanvas() : *window.canvases.first();
    CanvasNode* node = canvas.Nodes().Add(1500, 1500, 4500, 3000);
    node->setDescription(text);
    node->setIsSelected(true);
    StepTimes open, keyStart, keyEnd;
    for (auto _ : state) {
        const StepTimes::Start start;
        auto dlg = std::make_unique<frmNodeDialog>();
        dlg->AF = &canvas;
        dlg->oNode = node;
        UntilPainted(dlg.get(), [&] { dlg->show(); });
        UntilPainted(dlg->txtText->viewport(), [&] { dlg->SSIndexTab1->setCurrentIndex(1); });
        open.add(start);
        state.PauseTiming();
        dlg->txtText->setFocus();
        TypeAt(dlg->txtText, Qt::Key_Home, keyStart);
        TypeAt(dlg->txtText, Qt::Key_End, keyEnd);
        dlg.reset();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(text.size());
    Report(state, "open", open, AimMs(length));
    Report(state, "key_start", keyStart, StepAimMs);
    Report(state, "key_end", keyEnd, StepAimMs);
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->Args({30, FewWords})->Args({200'000, NoSpace})->Args({2'000'000, NoSpace})->Args({2'000'000, InWords});
    b->ArgNames({"length", "kind"})->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_EditInPlace)->Apply(Cases);
BENCHMARK(BM_EditLargeNode)->Apply(Cases);
BENCHMARK(BM_NodeDialogTextTab)->Apply(Cases);
}

int main(int argc, char** argv)
{
    QTemporaryDir work;
    PrepareOffscreenRun(work, QM_APP_DIR);
    QApplication app(argc, argv);
    QtUi ui;
    Ui::install(&ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
