// Printing a slice of 10,000 nodes and 10,000 links spread over 4 by 3 pages (Letter, landscape,
// 1-inch margins, at zoom 100): working the pages out, printing them to a PDF file, and drawing
// the preview again. Prints the times; aims: the preview under 1 s, the PDF under 3 s.
#include "CanvasModel.h"
#include "PrnFlow.h"
#include "UndoGroup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// 100 columns of 100 rows.
constexpr int Columns = 100;
constexpr int Nodes = 10000;
constexpr int Links = 10000;
// 4 pages of 12,960 twips across, 3 of some 9,000 down.
constexpr double StepX = 510, StepY = 265;

void Build(CanvasModel& c)
{
    UndoSuspend quiet(c);
    QRandomGenerator random(7);
    for (int i = 0; i < Nodes; ++i) {
        // The last column starts at 99 × 510 + 100 = 50590 and ends at 50970, inside 4 pages of
        // 12,960. The last row ends at 26515, about 3 pages down.
        CanvasNode* n = c.Nodes().Add((i % Columns) * StepX + 100, (i / Columns) * StepY + 100, 380, 180);
        n->setDescription(QStringLiteral("N%1").arg(i));
        n->setShape(int(random.bounded(4)));
        n->setFillColor(RGB(200 + int(random.bounded(55)), 220, 240));
    }
    for (int i = 0; i < Links; ++i) {
        // The modulo would wrap a down link from the last row to the top row, so that row always
        // goes right. Only node 9999, in the last column, links to 99.
        const bool right = (i % Columns) != Columns - 1 && (random.bounded(2) == 0 || i / Columns == Nodes / Columns - 1);
        c.AddLink(c.nodeAt(i), c.nodeAt(right ? i + 1 : (i + Columns) % Nodes));
    }
}

// Wall time of one call of f, in milliseconds.
template <class F>
double Millis(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slice.pdf"));

    CanvasModel canvas;
    Build(canvas);
    PrnFlow flow;
    // 1440 twips make one inch on each side.
    flow.setMargins(QMarginsF(1440, 1440, 1440, 1440));
    flow.setFooter(QStringLiteral("|<PAGE>|"));
    flow.setOri(2);
    // Every print goes to the same PDF file at high resolution on Letter paper; the name argument
    // is unused.
    flow.setPrinterFor([&](const QString&) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setOutputFileName(pdf);
        return printer;
    });
    flow.setSourceHwnd(&canvas);
    flow.resize(1200, 800);
    flow.show();

    const double paginate = Millis([&] { flow.Paginate(); });
    std::printf("pages: %d across, %d down\n", flow.HorzPages(), flow.VertPages());
    std::printf("paginate: %.1f ms\n", paginate);

    flow.setPreview(false);
    // With the preview off, Render prints the pages to the PDF, whose size is printed below.
    const double print = Millis([&] { flow.Render(); });
    std::printf("print to PDF: %.0f ms (aim under 3000), %lld bytes\n", print, QFileInfo(pdf).size());

    flow.setPreview(true);
    const double first = Millis([&] { flow.Render(); });
    // The second time adds repaint, so the preview is drawn on screen as well as rendered.
    const double again = Millis([&] {
        flow.Render();
        flow.repaint();
    });
    std::printf("preview, first: %.0f ms; drawn again: %.0f ms (aim under 1000)\n", first, again);
    return 0;
}
