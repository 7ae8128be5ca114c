// The two editors of a node's text opened on a text of a few words (kind 0), of 200,000 and
// 2,000,000 characters without a space (kind 1) and of 2,000,000 characters in words (kind 2): the
// in-place editor, from the request (F2) until the editor is drawn over the node, and the node
// dialog, from its making until its Text tab, clicked, is drawn. Then, as a figure, Ctrl+End and
// one letter typed until drawn.
// Prints the median and the worst of the clock's times and of the processor time of this thread
// (which other work on a shared machine lengthens less), and the worst's ratio to the aim: ready
// for typing within 1 s, within 3 s for 2,000,000 characters.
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

// Ctrl+End and a letter in an editor, until it is drawn again.
void TypeAtTheEnd(QAbstractScrollArea* editor, StepTimes& times)
{
    const StepTimes::Start start;
    UntilPainted(editor->viewport(), [&] {
        Key(editor, Qt::Key_End, Qt::ControlModifier);
        Key(editor, Qt::Key_X, {}, QStringLiteral("x"));
    });
    times.add(start);
}

void BM_EditInPlace(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    const QString text = Text(length, int(state.range(1)));
    CanvasModel c;
    CanvasNode* node = c.Nodes().Add(1500, 1500, 4500, 3000);
    node->setDescription(text);
    CanvasView view(&c);
    view.resize(1200, 800);
    UntilPainted(view.viewport(), [&] { view.show(); });
    StepTimes open, type;
    for (auto _ : state) {
        const StepTimes::Start start;
        view.editText(node);
        auto* editor = view.findChild<NodeTextEditor*>();
        UntilPainted(editor->viewport());
        open.add(start);
        state.PauseTiming();
        TypeAtTheEnd(editor, type);
        Key(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["characters"] = double(text.size());
    Report(state, "open", open, AimMs(length));
    Report(state, "type", type);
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
    StepTimes open, type;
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
        TypeAtTheEnd(dlg->txtText, type);
        dlg.reset();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(text.size());
    Report(state, "open", open, AimMs(length));
    Report(state, "type", type);
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->Args({30, FewWords})->Args({200'000, NoSpace})->Args({2'000'000, NoSpace})->Args({2'000'000, InWords});
    b->ArgNames({"length", "kind"})->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_EditInPlace)->Apply(Cases);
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
