// The group and level filter and slice editing on a big map: 20 slices of 2,000 nodes and 2,000
// links, five groups and five levels with every other one ticked. Times the filter over every
// slice (until the window has caught up), the level colours of one slice, what follows a select
// all on a filtered slice, and moving the first slice to the end. Offscreen, a shown window, best
// of five runs each. Aims: the filter under 100 ms, the move under 50 ms.
#include "BestOf.h"
#include "CanvasModel.h"
#include "OffscreenRun.h"
#include "QtUi.h"
#include "UndoGroup.h"
#include "clsTabStrip.h"
#include "clsfrmMain.h"
#include "filter.h"
#include "frmMain.h"
#include "icons.h"
#include "tags.h"
#include "vocabulary.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {
constexpr int Slices = 20;
constexpr int NodesPerSlice = 2000;
constexpr int Members = 5;
constexpr int Runs = 5;

// Five groups and levels; the nodes of each slice spread over them, each in one or two groups,
// each linked to the node before it.
void Fill(frmMain& w)
{
    clsfrmMain& doc = w.clsSettings();
    doc.Groups().Clear();
    doc.Levels().Clear();
    for (int i = 0; i < Members; ++i) {
        doc.Groups().Create(QStringLiteral("Group %1").arg(i), i % 2 == 0);
        doc.Levels().Create(QStringLiteral("Level %1").arg(i), i % 2 == 0, RGB(40 * i, 200, 100));
    }
    w.SSTab().setTabCount(Slices);
    for (int s = 0; s < Slices; ++s) {
        CanvasModel& canvas = s == 0 ? *w.AddFlow1(0) : w.LoadCanvas();
        UndoSuspend quiet(canvas);
        for (int i = 0; i < NodesPerSlice; ++i) {
            CanvasNode* n = canvas.Nodes().Add((i % 40) * 2000 + 300, (i / 40) * 1500 + 300, 1300, 800);
            QString groups = doc.Groups().Item(1 + i % Members)->Key;
            if (i % 3 == 0)
                groups += QLatin1Char(',') + doc.Groups().Item(1 + (i / 3) % Members)->Key;
            SetTag(*n, QStringLiteral("GROUP"), groups);
            SetTag(*n, QStringLiteral("LEVEL"), doc.Levels().Item(1 + (i / 7) % Members)->Key);
            canvas.AddLink(i > 0 ? canvas.nodeAt(canvas.nodeCount() - 2) : n, n);
        }
    }
    w.LoadCombos();
}

// The best time of the runs, each prepared by before (not timed), with what it queued.
double Best(const std::function<void()>& before, const std::function<void()>& body)
{
    return BestMs(Runs, [&] { before(); DrainEvents(); }, [&] { body(); DrainEvents(); });
}

// Every member's tick turned over, so that each run of the filter hides and shows half the nodes.
void TurnTicks(frmMain& w)
{
    for (const auto& g : w.clsSettings().Groups())
        g->Selected = !g->Selected;
    for (const auto& l : w.clsSettings().Levels())
        l->Selected = !l->Selected;
}
}

int main(int argc, char** argv)
{
    QTemporaryDir work;
    PrepareOffscreenRun(work, QM_APP_DIR);
    QApplication app(argc, argv);
    QtUi ui;
    Ui::install(&ui);
    UseIconTheme();
    LoadTitle();
    LoadSettings();

    auto* w = new frmMain;
    Fill(*w);
    w->resize(1280, 900);
    w->show();
    DrainEvents();

    const double filter = Best([&] { TurnTicks(*w); }, [&] { ApplyFilter(*w); });
    int hidden = 0;
    for (int s = 0; s < Slices; ++s)
        for (CanvasNode* n : w->AddFlow1(s)->Nodes())
            hidden += n->Hidden() ? 1 : 0;
    const double colours = Best([&] { w->AddFlow1(0)->nodeAt(0)->setFillColor(0); }, [&] { w->DoFixColors(); });
    const double selectAll = Best([&] { w->AddFlow1(0)->SelectAll(); }, [&] { w->AddFlow1_AfterSelect(0); });
    const double move = Best([] {}, [&] {
        QList<cSlice> rows = w->SliceList();
        for (cSlice& row : rows)
            row.iIndex = short(row.iIndex == 0 ? Slices - 1 : row.iIndex - 1);
        w->RebuildSlices(rows);
    });

    std::printf("%d slices of %d nodes and links, %d groups and levels, every other one ticked (best of %d):\n", Slices,
                NodesPerSlice, Members, Runs);
    std::printf("  filter over every slice:     %8.1f ms  (aim under 100 ms; %d of %d nodes hidden)\n", filter,
                hidden, Slices * NodesPerSlice);
    std::printf("  level colours of one slice:  %8.1f ms\n", colours);
    std::printf("  after select all on a slice: %8.1f ms\n", selectAll);
    std::printf("  first slice moved to the end: %7.1f ms  (aim under 50 ms)\n", move);
    w->clsSettings().Dirty = false;
    delete w;
    return 0;
}
