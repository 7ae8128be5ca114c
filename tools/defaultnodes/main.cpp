// Builds the default node files of the application folder: Template.nd with the look of new
// nodes and Template.tnd with the look of month nodes and the timeline's settings, each a canvas
// file holding its one hidden marker node, as the setup dialog's "Default" button writes them.
// Usage: qm_defaultnodes <application folder>. Each file replaces the old one only when complete.
#include "AppError.h"
#include "CanvasModel.h"
#include "dates.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <cstdio>

namespace {
// The setup dialog's sample canvas, in which the sample node is centred.
constexpr double SampleWidth = 4575;
constexpr double SampleHeight = 3735;

// What the setup dialog lets a user choose, for one marker.
struct Look {
    double width;
    double height;
    int shape;
    int shadow;
    OleColor fill;
    OleColor border;
    OleColor text;
    bool bold;
};

// New nodes: soft cream boxes with rounded corners, a slate border and a light shadow.
constexpr Look NewNodeLook{1200, 1200, 2, 1, RGB(255, 249, 227), RGB(94, 112, 138), RGB(33, 37, 41), false};
// Month nodes: light blue bars in a navy frame, bold text; 3100 twips give a 31-day month whole
// twips per day.
constexpr Look MonthLook{3100, 600, 1, 0, RGB(221, 235, 247), RGB(47, 84, 150), RGB(31, 56, 100), true};

// The marker centred in the sample canvas in the look, with the entries the dialog writes into
// both files, in its order.
void Dress(CanvasNode& node, const Look& look)
{
    node.setBounds(QRectF(SampleWidth / 2 - look.width / 2, SampleHeight / 2 - look.height / 2, look.width, look.height));
    node.setShape(look.shape);
    node.setShadow(look.shadow);
    node.setDrawWidth(1);
    node.setFillColor(look.fill);
    node.setBorderColor(look.border);
    node.setForeColor(look.text);
    node.setAlignment(7);
    Font font;
    font.Name = QStringLiteral("Arial");
    font.setSize(10);
    font.Bold = look.bold;
    node.setFont(font);
    SetTag(node, Timeline::TheDate, FormatDate(QDate(2000, 1, 1), QStringLiteral("MMM YYYY")));
    SetTag(node, Timeline::DateFormat, Timeline::MonthPattern);
    SetTag(node, Timeline::Missing, QStringLiteral("False"));
    SetTag(node, Timeline::TmAlign, QStringLiteral("4"));
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_defaultnodes <application folder>\n");
        return 2;
    }
    // The files ship the same whatever the build machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDir folder(QFile::decodeName(argv[1]));
    try {
        CanvasModel node;
        Dress(*LocateTemplateNode(node, true), NewNodeLook);
        node.SaveFile(folder.filePath(QStringLiteral("Template.nd")));
        CanvasModel timeline;
        Dress(*LocateTimeLineTemplateNode(timeline, true), MonthLook);
        timeline.SaveFile(folder.filePath(QStringLiteral("Template.tnd")));
    } catch (const AppError& e) {
        std::fprintf(stderr, "qm_defaultnodes: %s (error %ld)\n", qPrintable(e.Description), e.Number);
        return 1;
    }
    return 0;
}
