// Start-up time: from Main to the first main window shown with its event queue drained, with an
// empty map and with a map of 20 slices and 20,000 nodes named on the command line. Offscreen,
// best of five runs each. The splash's minimum time on screen (half a second or more, a wait by
// design) is left out: the clock given to start-up has always passed it.
#include "CanvasModel.h"
#include "MainWindowRun.h"
#include "OffscreenRun.h"
#include "UndoGroup.h"
#include "QtUi.h"
#include "clsTabStrip.h"
#include "clsfrmMain.h"
#include "frmMain.h"
#include "icons.h"
#include "mapsave.h"
#include "startup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {
constexpr int Slices = 20;
constexpr int NodesPerSlice = 1000;
constexpr int Runs = 5;

// Writes the big map through a main window of its own.
void MakeBigMap(const QString& path)
{
    auto* w = new frmMain;
    for (int s = 0; s < Slices; ++s) {
        CanvasModel& canvas = s == 0 ? *w->AddFlow1(0) : w->LoadCanvas();
        UndoSuspend quiet(canvas);
        for (int i = 0; i < NodesPerSlice; ++i) {
            CanvasNode* n = canvas.Nodes().Add((i % 40) * 2000 + 300, (i / 40) * 1500 + 300, 1300, 800);
            n->setDescription(QStringLiteral("Node %1.%2").arg(s).arg(i));
            if (i > 0)
                canvas.AddLink(canvas.nodeAt(canvas.nodeCount() - 2), n);
        }
    }
    w->SSTab().setTabCount(Slices);
    w->clsSettings().setDatabase(path);
    DoSave(*w);
    w->clsSettings().Dirty = false;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double StartUp(const QString& command, int expectedSlices)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        SetCommand(command);
        const auto t0 = std::chrono::steady_clock::now();
        Main();
        DrainEvents();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        frmMain* shown = nullptr;
        for (frmMain* w : frmMain::Windows())
            if (w->isVisible() && w->CanvasCount() == expectedSlices)
                shown = w;
        if (!shown) {
            std::fprintf(stderr, "start-up did not show the map\n");
            std::exit(1);
        }
        best = std::min(best, ms);
        CloseAllWindows();
    }
    return best;
}
}

int main(int argc, char** argv)
{
    QTemporaryDir work;
    PrepareOffscreenRun(work, QM_APP_DIR);
    QApplication app(argc, argv);
    QtUi ui;
    PrepareProgramServices(ui);

    Main(); // settings and vocabulary, as every run finds them
    CloseAllWindows();
    const QString big = QDir(work.path()).filePath(QStringLiteral("Big.qmap"));
    MakeBigMap(big);

    const double empty = StartUp(QString(), 1);
    const double loaded = StartUp(big, Slices);
    std::printf("start-up to the first window shown and idle (best of %d, splash wait left out):\n", Runs);
    std::printf("  empty map:                          %8.1f ms  (aim under 300 ms)\n", empty);
    std::printf("  %d slices, %d nodes on the command line: %8.1f ms  (aim under 1500 ms)\n", Slices,
                Slices * NodesPerSlice, loaded);
    return 0;
}
