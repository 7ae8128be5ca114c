// Exports a map of 3 slices, 10,000 nodes a slice, whole to RTF and to HTML with every detail
// and the slice pictures, through the export dialog's OK on a headless window. Each node has a
// second text, two ordinary links, a level and two groups; every tenth is dated. Prints the
// times, best of several runs, and the output sizes. Aim: each export under 3 s.
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "HeadlessWindow.h"
#include "QtUi.h"
#include "clsExport.h"
#include "frmExport.h"
#include "tags.h"
#include "timelinenodes.h"
#include "vocabulary.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kSlices = 3;
constexpr int kNodes = 10000;
constexpr int kRuns = 3;

// The program's service, except that the result is not handed to another program and a failure
// is printed instead of shown.
class BenchUi : public QtUi {
public:
    int MsgBox(const QString& prompt, int, const QString& title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(prompt));
        failed = true;
        return 0;
    }
    bool OpenFile(const QString&) override { return true; }
    bool failed = false;
};

void BuildMap(HeadlessWindow& w)
{
    sMapWord = QStringLiteral("Map");
    sExportHeaderFont = QStringLiteral("DejaVu Sans");
    dExportHeaderSize = 10;
    bExportHeaderBold = true;
    sExportDataFont = QStringLiteral("DejaVu Serif");
    dExportDataSize = 11;
    clsfrmMain& doc = w.document;
    const QString level = doc.Levels().Create(QStringLiteral("Someday & later"), false, 0x00CCCCCC)->Key;
    const QString groups = doc.Groups().Create(QStringLiteral("Projects"), false)->Key + u','
        + doc.Groups().Create(QStringLiteral("<People>"), false)->Key;
    w.tabs.setTabCount(kSlices);
    for (int s = 0; s < kSlices; ++s) {
        CanvasModel& c = s == 0 ? *w.AddFlow1(0) : w.LoadCanvas();
        w.tabs.captions[s] = QStringLiteral("Slice %1").arg(s + 1);
        QList<CanvasNode*> nodes;
        for (int i = 0; i < kNodes; ++i) {
            CanvasNode* n = c.Nodes().Add(300 + (i % 100) * 2000, 300 + (i / 100) * 900, 1600, 600);
            n->setDescription(QStringLiteral("Node %1 of slice %2 {with} <markup> & \"quotes\"").arg(i).arg(s + 1));
            n->setEvent(QStringLiteral("Second text of node %1\r\non two lines").arg(i));
            SetTag(*n, QStringLiteral("LEVEL"), level);
            SetTag(*n, QStringLiteral("GROUP"), groups);
            nodes << n;
        }
        for (int i = 0; i < kNodes; ++i) {
            nodes[i]->OutLinks().Add(nodes[(i + 1) % kNodes]);
            nodes[i]->OutLinks().Add(nodes[(i + 100) % kNodes]);
        }
        for (int i = 0; i < kNodes; i += 10)
            LocateTimelineNode(c, QStringLiteral("%1 March 2004").arg(1 + i / 10 % 28, 2, 10, QLatin1Char('0')), true,
                               nodes[i]);
    }
}

struct Result {
    double seconds = 1e9; // best of the runs, wall time
    double cpu = 1e9;     // the process's processor time in that run: what a busy machine does not inflate
    double megabytes = 0;
    int files = 0;
};

// Exports the whole map kRuns times, each into a fresh folder.
Result Export(HeadlessWindow& w, const QString& name, bool rtf, BenchUi& ui)
{
    Result result;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir dir;
        clsExport exp;
        exp.setAF(w.AddFlow1(0));
        exp.setFilename(dir.filePath(name));
        frmExport dialog(exp);
        dialog.optOutput[rtf ? 0 : 1]->setChecked(true);
        dialog.chkNodes->setChecked(true);
        dialog.chkDetails->setChecked(true);
        dialog.chkAll->setChecked(true);
        dialog.chkMap->setChecked(true);
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu = std::clock();
        dialog.cmdOK->click();
        const double seconds = t.nsecsElapsed() / 1e9;
        if (seconds < result.seconds) {
            result.seconds = seconds;
            result.cpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        }
        if (ui.failed)
            std::exit(1);
        qint64 bytes = 0;
        const QFileInfoList files = QDir(dir.path()).entryInfoList(QDir::Files);
        for (const QFileInfo& f : files)
            bytes += f.size();
        result.megabytes = bytes / 1e6;
        result.files = int(files.size());
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QM_APP_DIR);
    QApplication app(argc, argv);
    BenchUi ui;
    Ui::install(&ui);

    QElapsedTimer built;
    built.start();
    HeadlessWindow w;
    BuildMap(w);
    std::printf("map: %d slices of %d nodes, every detail, built in %.0f ms\n", kSlices, kNodes, built.nsecsElapsed() / 1e6);

    const Result rtf = Export(w, QStringLiteral("map.rtf"), true, ui);
    std::printf("whole map to RTF:  %.2f s (best of %d; processor %.2f s), %.1f MB in %d file  aim < 3 s\n", rtf.seconds,
                kRuns, rtf.cpu, rtf.megabytes, rtf.files);
    const Result html = Export(w, QStringLiteral("map.htm"), false, ui);
    std::printf("whole map to HTML: %.2f s (best of %d; processor %.2f s), %.1f MB in %d files  aim < 3 s\n",
                html.seconds, kRuns, html.cpu, html.megabytes, html.files);
    return 0;
}
