// Opening a map into a shown main window, as File > Open does, as the map grows: maps of 1,000,
// 2,000, 4,000 and 10,000 empty slices, and maps of one slice with 10,000 and 50,000 nodes, each
// node linked to the one before it; and saving the maps of empty slices from that window, as
// File > Save does. The windows are drawn on an X display, as on a desktop (run it under
// xvfb-run -a); best of a few runs each (one run with "once"). Prints each time and the ratios to
// the smallest map. Aims: opening 1,000 slices under 1.5 s, 4,000 within 5 times and 10,000
// within 10 times of 1,000; 50,000 nodes within 5.5 times of 10,000; saving 1,000 slices under 1 s.
#include "AppError.h"
#include "BestOf.h"
#include "CanvasModel.h"
#include "DisplayRun.h"
#include "MainWindowRun.h"
#include "QtUi.h"
#include "UndoGroup.h"
#include "blankmap.h"
#include "clsTabStrip.h"
#include "clsfrmMain.h"
#include "frmMain.h"
#include "icons.h"
#include "mapsave.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace {

int Runs = 3;

// A copy of the blank map whose Slices table holds that many empty slices.
void MakeSlicesMap(const QString& path, int slices)
{
    QFile::remove(path);
    QFile::copy(BlankMapPath(), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "BEGIN; DELETE FROM [Slices];", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO [Slices] ([Index], [Text], [BackColor], [Picture], [GridLines], [Timeline], "
                       "[IncMissing], [xZoom], [yZoom]) VALUES (?, ?, 16777215, '', 0, 0, 0, 100, 100)",
                       -1, &st, nullptr);
    for (int i = 0; i < slices; ++i) {
        const QByteArray text = QStringLiteral("Slice %1").arg(i + 1).toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A map of one slice with that many nodes in rows, each linked to the one before, saved through
// a main window of its own.
void MakeNodesMap(const QString& path, int nodes)
{
    auto* w = new frmMain;
    CanvasModel& canvas = *w->AddFlow1(0);
    {
        UndoSuspend quiet(canvas);
        CanvasNode* before = nullptr;
        for (int i = 0; i < nodes; ++i) {
            CanvasNode* n = canvas.Nodes().Add((i % 100) * 2000 + 300, (i / 100) * 1500 + 300, 1300, 800);
            n->setDescription(QStringLiteral("Node %1").arg(i));
            if (before)
                canvas.AddLink(before, n);
            before = n;
        }
    }
    w->clsSettings().setDatabase(path);
    if (!DoSave(*w))
        Raise(1, QStringLiteral("DoSave returned false"), QStringLiteral("MakeNodesMap"));
    w->clsSettings().Dirty = false;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The best time of the runs, in milliseconds, of a command on a new shown window that prepare
// made ready, until its queued events have run; the window must then hold that many slices.
double BestOnWindow(int slices, const std::function<void(frmMain&)>& prepare, const std::function<void(frmMain&)>& command)
{
    frmMain* w = nullptr;
    const double best = BestMs(
        Runs,
        [&] {
            CloseAllWindows();
            w = new frmMain;
            w->show();
            DrainEvents();
            prepare(*w);
            DrainEvents();
        },
        [&] {
            command(*w);
            DrainEvents();
        });
    if (w->CanvasCount() != slices || w->SSTab().TabCount() != slices) {
        std::fprintf(stderr, "the map is not whole in the window: %d canvases, %d tabs\n", w->CanvasCount(),
                     w->SSTab().TabCount());
        std::exit(1);
    }
    CloseAllWindows();
    return best;
}

// File > Open of the map into a shown window.
double Open(const QString& path, int slices)
{
    return BestOnWindow(slices, [](frmMain&) {}, [&](frmMain& w) { w.DoOpen(path, false); });
}

// File > Save of the map from a shown window that opened it.
double Save(const QString& path, int slices)
{
    return BestOnWindow(
        slices, [&](frmMain& w) { w.DoOpen(path, false); },
        [](frmMain& w) {
            if (!DoSave(w))
                Raise(1, QStringLiteral("DoSave returned false"), QStringLiteral("Save"));
        });
}

// Times the command on maps of empty slices of each size and prints each with its ratio to the
// first.
void SlicesSeries(const QString& map, std::initializer_list<int> sizes, double (*command)(const QString&, int))
{
    double first = 0;
    for (int slices : sizes) {
        MakeSlicesMap(map, slices);
        const double ms = command(map, slices);
        if (!first)
            first = ms;
        std::printf("  %5d empty slices: %9.1f ms  ratio to 1,000 %5.2f (slices x%d)\n", slices, ms, ms / first,
                    slices / 1000);
    }
}

int Run(const QTemporaryDir& work)
{
    Main(); // settings and vocabulary, as every run finds them
    CloseAllWindows();

    std::printf("File > Open into a shown window, drawn on the display (best of %d):\n", Runs);
    const QString slicesMap = QDir(work.path()).filePath(QStringLiteral("Slices.qmap"));
    SlicesSeries(slicesMap, {1000, 2000, 4000, 10000}, Open);
    std::printf("  aims: 1,000 slices under 1500 ms, 4,000 within 5x and 10,000 within 10x of 1,000\n");

    const QString nodesMap = QDir(work.path()).filePath(QStringLiteral("Nodes.qmap"));
    double first = 0;
    for (int nodes : {10000, 50000}) {
        MakeNodesMap(nodesMap, nodes);
        const double ms = Open(nodesMap, 1);
        if (!first)
            first = ms;
        std::printf("  %5d nodes, %5d links on one slice: %9.1f ms  ratio to 10,000 %5.2f (nodes x%d)\n", nodes,
                    nodes - 1, ms, ms / first, nodes / 10000);
    }
    std::printf("  aim: 50,000 nodes within 5.5x of 10,000\n");

    std::printf("File > Save from a shown window that opened the map, drawn on the display (best of %d):\n", Runs);
    SlicesSeries(slicesMap, {1000, 2000, 4000}, Save);
    std::printf("  aim: 1,000 slices under 1000 ms\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "once") == 0)
        Runs = 1;
    QTemporaryDir work;
    PrepareDisplayRun(work, QM_APP_DIR);
    QApplication app(argc, argv);
    QtUi ui;
    PrepareProgramServices(ui);
    try {
        return Run(work);
    } catch (...) {
        const AppError e = CurrentError();
        std::fprintf(stderr, "error %ld in %s: %s\n", e.Number, qPrintable(e.Source), qPrintable(e.Description));
        return 1;
    }
}
