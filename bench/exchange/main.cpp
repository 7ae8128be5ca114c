// Times the exchange of one big slice: a saved one-slice map of 10,000 nodes and 10,000 links
// exported with ExportMap, the file imported with ImportMap into an empty slice, the same at
// 20,000 nodes and links, and DoImportMap of the map against DoLoad of it. Prints the best of a
// few runs and the ratios. Aims: export under 0.5 s, import under 1 s, the import at 20,000
// within 2.5 times the one at 10,000, DoImportMap within 3 times DoLoad.
#include "BestOf.h"
#include "CanvasModel.h"
#include "ExportMap.h"
#include "HeadlessWindow.h"
#include "ImportMap.h"
#include "MapImport.h"
#include "QtUi.h"
#include "keys.h"
#include "mapload.h"
#include "mapsave.h"
#include "tags.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 3;

void BuildSlice(HeadlessWindow& w, int count)
{
    clsfrmMain& doc = w.document;
    const QString groups = doc.Groups().KeyForGroupName(QStringLiteral("Ideas,Tasks"));
    const QString level = doc.Levels().KeyForLevelName(QStringLiteral("Important"));
    CanvasModel& c = *w.canvases[0];
    std::vector<CanvasNode*> nodes;
    nodes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        CanvasNode* n = c.Nodes().Add(100 + 1500 * (i % 100), 100 + 900 * (i / 100), 1200, 600);
        n->setKey(GetGUID());
        n->setDescription(QStringLiteral("Node %1, with \"a few\" words\r\nand a second line").arg(i));
        n->setFillColor(OleColor(0x00FFFFFF - i));
        n->setShape(i % 16);
        if (i % 2)
            SetTag(*n, QStringLiteral("GROUP"), groups);
        if (i % 3 == 0)
            SetTag(*n, QStringLiteral("LEVEL"), level);
        nodes.push_back(n);
    }
    for (int i = 0; i < count; ++i) {
        CanvasLink* l = nodes[size_t(i)]->OutLinks().Add(nodes[size_t((i * 7 + 1) % count)]);
        l->setKey(GetGUID());
        if (i % 10 == 0)
            l->setText(QStringLiteral("link %1").arg(i));
    }
}

// Best of the runs, in seconds; prepare runs untimed before each.
double Best(const std::function<void()>& prepare, const std::function<void()>& run)
{
    return BestMs(kRuns, prepare, run) / 1e3;
}

struct Figures {
    double exportTime = 0;
    double importTime = 0;
};

Figures Exchange(const QTemporaryDir& dir, int count, QString* mapPath)
{
    HeadlessWindow w;
    BuildSlice(w, count);
    const QString map = dir.filePath(QStringLiteral("map%1.qmap").arg(count));
    w.document.setDatabase(map);
    DoSave(w);
    if (mapPath)
        *mapPath = map;
    const QString csv = dir.filePath(QStringLiteral("slice%1.csv").arg(count));
    Figures f;
    f.exportTime = Best([] {}, [&] { ExportMap(w, 0, csv); });
    std::unique_ptr<HeadlessWindow> target;
    f.importTime = Best([&] { target = std::make_unique<HeadlessWindow>(); },
                        [&] { ImportMap(*target->canvases[0], csv); });
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The blank map and the default-node files of the build's application folder.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QM_APP_DIR);
    QApplication app(argc, argv);
    // The program's own service: the resource guard of the loading reads the machine's memory.
    QtUi ui;
    Ui::install(&ui);
    QTemporaryDir dir;
    QString map;
    const Figures ten = Exchange(dir, 10000, &map);
    const Figures twenty = Exchange(dir, 20000, nullptr);

    std::unique_ptr<HeadlessWindow> w;
    const double load = Best(
        [&] {
            w = std::make_unique<HeadlessWindow>();
            w->document.setDatabase(map);
        },
        [&] { DoLoad(*w); });
    const double import = Best([&] { w = std::make_unique<HeadlessWindow>(); }, [&] { DoImportMap(*w, map); });
    w.reset();

    std::printf("ExportMap, 10,000 nodes and links:   %7.3f s (aim under 0.5 s)\n", ten.exportTime);
    std::printf("ExportMap, 20,000 nodes and links:   %7.3f s\n", twenty.exportTime);
    std::printf("ImportMap, 10,000 nodes and links:   %7.3f s (aim under 1 s)\n", ten.importTime);
    std::printf("ImportMap, 20,000 nodes and links:   %7.3f s, %.2f times 10,000 (aim within 2.5)\n",
                twenty.importTime, twenty.importTime / ten.importTime);
    std::printf("DoLoad of the 10,000 map:            %7.3f s\n", load);
    std::printf("DoImportMap of the 10,000 map:       %7.3f s, %.2f times DoLoad (aim within 3)\n", import,
                import / load);
    return 0;
}
