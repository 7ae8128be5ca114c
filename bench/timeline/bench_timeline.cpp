// A slice with 48 months and 2,000 dated nodes tied to 600 day nodes: arranging its timeline in
// each arrangement, and hiding and showing it. Aim: each under 50 ms.
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "UndoGroup.h"
#include "arrange.h"
#include "clsfrmMain.h"
#include "showhide.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QGuiApplication>
#include <QLocale>
#include <benchmark/benchmark.h>

namespace {
constexpr int Months = 48;
constexpr int Days = 600;
constexpr int DatedNodes = 2000;

// The headless window of the tests, with a wide canvas control.
class Window : public HeadlessWindow {
public:
    Window() { canvasSize = {15000, 9000}; }
    CanvasModel* canvas = canvases[0];
};

// The slice as dating would leave it, made directly: month nodes from January 2000 on, 12 or 13
// days in each, every dated node linked to one of them.
void Build(CanvasModel& c)
{
    UndoSuspend quiet(c);
    CanvasNode* t = LocateTimeLineTemplateNode(c, true);
    t->setWidth(3100);
    t->setHeight(600);
    SetTag(c, Timeline::TmAlign, QStringLiteral("4"));
    SetTag(c, Timeline::Missing, QStringLiteral("False"));
    const QDate start(2000, 1, 1);
    for (int m = 0; m < Months; ++m)
        LocateTimelineNode(c, MonthText(start.addMonths(m)), true, nullptr);
    QList<CanvasNode*> days;
    for (int d = 0; d < Days; ++d) {
        const QDate month = start.addMonths(d % Months);
        const QString text = DayText(month.addDays((d / Months) * 2));
        CanvasNode* day = c.Nodes().Add(0, 0, 0, 0);
        day->setMarked(true);
        day->setDescription(text);
        SetTag(*day, Timeline::TheDate, text);
        day->setSelectable(false);
        day->setHidden(true);
        days.append(day);
    }
    for (int i = 0; i < DatedNodes; ++i) {
        CanvasNode* n = c.Nodes().Add((i % 50) * 2000.0, (i / 50) * 800.0 + (i % 2 ? 0 : 20000), 1500, 600);
        n->setDescription(QStringLiteral("Event %1").arg(i));
        CanvasLink* l = n->OutLinks().Add(days[i % Days]);
        l->setSelectable(false);
        l->setMarked(true);
    }
    UpdateTimeLineNodes(c, false);
}

void BM_Arrange(benchmark::State& state)
{
    Window w;
    Build(*w.canvas);
    const int arrangement = int(state.range(0));
    for (auto _ : state) {
        ArrangeTimeLineNodes(*w.canvas, arrangement);
        state.PauseTiming();
        w.canvas->ClearUndo();
        ArrangeTimeLineNodes(*w.canvas, (arrangement + 1) % 5); // start each run from another layout
        w.canvas->ClearUndo();
        state.ResumeTiming();
    }
    state.counters["months"] = double(LocateTimelineNodes(*w.canvas).Count());
}

void BM_ShowHide(benchmark::State& state)
{
    Window w;
    Build(*w.canvas);
    const bool show = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.timelineChecked = !show;
        ShowHideTimelineNodes(w, w.canvas);
        w.canvas->ClearUndo();
        w.timelineChecked = show;
        state.ResumeTiming();
        ShowHideTimelineNodes(w, w.canvas);
    }
}
}

BENCHMARK(BM_Arrange)->DenseRange(0, 4)->ArgName("arrangement")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowHide)->Arg(0)->Arg(1)->ArgName("show")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The document state reads the blank map of the build's application folder.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QM_APP_DIR);
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
