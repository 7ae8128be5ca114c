// The node dialog's Apply on a slice whose 10,000 nodes are all selected, the Level tab visited,
// the dialog not shown; then Undo of that step. Aims: Apply under 250 ms, Undo under 100 ms.
// Prints the median of five runs of each.
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "QtUi.h"
#include "frmNodeDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Nodes = 10000;
constexpr int Runs = 5;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QM_APP_DIR);
    QApplication app(argc, argv);
    QtUi ui;
    Ui::install(&ui);
    HeadlessWindow window;
    CanvasModel& canvas = window.canvases.isEmpty() ? *window.AddCanvas() : *window.canvases.first();
    for (int i = 0; i < Nodes; ++i) {
        CanvasNode* n = canvas.Nodes().Add((i % 100) * 1200, (i / 100) * 700, 1000, 500);
        n->setDescription(QStringLiteral("node %1").arg(i));
        n->setIsSelected(true);
    }
    canvas.ClearUndo();
    std::vector<double> apply, undo;
    for (int run = 0; run < Runs; ++run) {
        frmNodeDialog dlg;
        dlg.AF = &canvas;
        dlg.oNode = canvas.nodeAt(0);
        dlg.Form_Load();
        dlg.SSIndexTab1->setCurrentIndex(3);
        dlg.cboShape->setCurrentIndex(run % dlg.cboShape->count());
        dlg.cboDrawWidth->setCurrentIndex(1 + run % 3);
        QElapsedTimer t;
        t.start();
        dlg.cmdApply_Click();
        apply.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        canvas.Undo();
        undo.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("Apply the look to %d selected nodes (Level tab visited): %.1f ms (aim 250 ms)\n", Nodes, Median(apply));
    std::printf("Undo of that step: %.1f ms (aim 100 ms)\n", Median(undo));
    return 0;
}
