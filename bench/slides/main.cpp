// Exports a big map (20 slices, each with 1,000 nodes with texts and 1,000 links) to a
// presentation, every slice on a titled slide, as the export's OK does, without opening the
// file afterwards. Prints the time of the whole export, best of several runs, with how it splits
// between drawing the pictures and writing the file, and the file's size. Aim: under 5 s.
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "HeadlessWindow.h"
#include "Presentation.h"
#include "modPowerPoint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kSlices = 20;
constexpr int kNodes = 1000;
constexpr int kRuns = 3;

void BuildMap(HeadlessWindow& w)
{
    w.tabs.setTabCount(kSlices);
    for (int s = 0; s < kSlices; ++s) {
        CanvasModel& c = s == 0 ? *w.canvases[0] : *w.AddCanvas();
        w.tabs.captions[s] = QStringLiteral("Slice %1 & co").arg(s + 1);
        std::vector<CanvasNode*> nodes;
        for (int i = 0; i < kNodes; ++i) {
            CanvasNode* n = c.Nodes().Add(100 + 1500 * (i % 40), 100 + 900 * (i / 40), 1200, 600);
            n->setDescription(QStringLiteral("Node %1 of slice %2").arg(i).arg(s));
            n->setFillColor(OleColor(0x00FFFFFF - i * 97));
            n->setShape(i % 16);
            nodes.push_back(n);
        }
        for (int i = 0; i < kNodes; ++i) {
            CanvasLink* l = nodes[size_t(i)]->OutLinks().Add(nodes[size_t((i * 7 + 1) % kNodes)]);
            if (i % 10 == 0)
                l->setText(QStringLiteral("link %1").arg(i));
        }
    }
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

}

int main(int argc, char** argv)
{
    // A benchmark needs no screen: run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's document reads the blank map of the application folder, beside build/bench.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/../app")));
    HeadlessWindow w;
    BuildMap(w);
    QList<SliceSlide> slices;
    for (int s = 0; s < kSlices; ++s)
        slices.append({w.AddFlow1(s), w.SSTab().TabCaption(s + 1)});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.pptx"));
    double best = 1e9, bestCpu = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const double cpu = CpuSeconds();
        WritePresentation(path, slices, LayoutTitled);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, CpuSeconds() - cpu);
    }

    // The same work in two halves: the slides with their pictures, then the file.
    QElapsedTimer t;
    t.start();
    slides::Presentation presentation;
    for (const SliceSlide& slice : slices)
        AddPictureSlide(*slice.Canvas, LayoutTitled, presentation, slice.Title);
    const double drawing = t.nsecsElapsed() / 1e9;
    t.restart();
    presentation.saveAs(path);
    const double writing = t.nsecsElapsed() / 1e9;

    std::printf("presentation export, %d slices of %d nodes and %d links, titled slides\n", kSlices, kNodes, kNodes);
    std::printf("  whole export (best of %d): %.2f s   aim: under 5 s   %s\n", kRuns, best, best < 5 ? "met" : "MISSED");
    // On a machine busy with other work the time on the clock grows; the processor time does not.
    std::printf("  processor time of the export (best of %d): %.2f s\n", kRuns, bestCpu);
    std::printf("  of one run: pictures drawn and packed as PNG %.2f s, file written %.2f s\n", drawing, writing);
    std::printf("  file: %.1f MB\n", QFileInfo(path).size() / 1e6);
    return 0;
}
