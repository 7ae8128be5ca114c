// Builds the templates that ship in the Templates folder: template databases (a slice and its
// icon), one flat template (a canvas file with the template extension), and Template.ico, the icon
// offered for templates the user saves.
// Usage: qm_templates <Templates folder> <template extension>. Each file replaces the old one only
// when complete.
#include "AppError.h"
#include "CanvasModel.h"
#include "icons.h"
#include "templatefiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {
// The look of one kind of node: a canvas shape number with its fill and border colours; Box
// applies it, and SwotAnalysis builds one on the spot with shape 1 for each quadrant.
struct Style {
    int shape;
    OleColor fill;
    OleColor border;
};
// Shapes of the canvas: 0 ellipse, 1 rectangle, 2 rounded rectangle, 50 process, 52 decision,
// 58 termination.
constexpr Style Terminal{58, RGB(214, 234, 248), RGB(41, 128, 185)};
constexpr Style Step{50, RGB(253, 254, 254), RGB(52, 73, 94)};
constexpr Style Question{52, RGB(252, 243, 207), RGB(183, 149, 11)};
constexpr Style Topic{0, RGB(61, 174, 233), RGB(41, 128, 185)};
constexpr Style Branch{2, RGB(235, 245, 251), RGB(41, 128, 185)};
constexpr Style Note{1, RGB(255, 244, 160), RGB(214, 184, 64)};
constexpr Style Person{2, RGB(244, 246, 246), RGB(93, 109, 126)};

// Adds a node at the given left, top, width and height, then gives every box the same dark text
// colour, centred text and a size 10 font, bold only when asked, so templates differ only in shape
// and colours.
CanvasNode* Box(CanvasModel& c, const QString& text, const Style& style, double left, double top, double width,
                double height, bool bold = false)
{
    CanvasNode* n = c.Nodes().Add(left, top, width, height);
    n->setDescription(text);
    n->setShape(style.shape);
    n->setFillColor(style.fill);
    n->setBorderColor(style.border);
    n->setForeColor(RGB(33, 37, 41));
    n->setAlignment(7); // centred both ways
    Font font;
    font.setSize(10);
    font.Bold = bold;
    n->setFont(font);
    return n;
}

// Links from to to with the given text, empty by default, and one grey line colour; it returns the
// link so callers can change it further, as Tie and Flowchart do.
CanvasLink* Join(CanvasModel& c, CanvasNode* from, CanvasNode* to, const QString& text = {})
{
    CanvasLink* l = c.AddLink(from, to);
    l->setText(text);
    l->setLineColor(RGB(93, 109, 126));
    return l;
}

// A line without an arrow head, for trees and maps.
void Tie(CanvasModel& c, CanvasNode* from, CanvasNode* to) { Join(c, from, to)->setArrowDest(0); }

// The column of start, step, question and end shares one centre line, x = 4500 (3600 + 1800 / 2,
// and 3450 + 2100 / 2); "No" leads right to the next step, whose centre is 6600 + 900 = 7500. The
// return link climbs from that step's top (y 2700) to y 1700, the middle of the first step (1350 +
// 700 / 2), then runs left to x 5400, its right edge (3600 + 1800).
void Flowchart(CanvasModel& c)
{
    CanvasNode* start = Box(c, QStringLiteral("Start"), Terminal, 3600, 300, 1800, 600, true);
    CanvasNode* first = Box(c, QStringLiteral("First step"), Step, 3600, 1350, 1800, 700);
    CanvasNode* done = Box(c, QStringLiteral("Done?"), Question, 3450, 2500, 2100, 1100);
    CanvasNode* next = Box(c, QStringLiteral("Next step"), Step, 6600, 2700, 1800, 700);
    CanvasNode* end = Box(c, QStringLiteral("End"), Terminal, 3600, 4100, 1800, 600, true);
    Join(c, start, first);
    Join(c, first, done);
    Join(c, done, end, QStringLiteral("Yes"));
    Join(c, done, next, QStringLiteral("No"));
    // Back up the side, into the step's right edge.
    Join(c, next, first)->setPoints({{7500, 2700}, {7500, 1700}, {5400, 1700}});
}

// The six branches sit 60 degrees apart on an ellipse round the centre box's middle (3300 + 1200,
// 2100 + 500); the minus a quarter turn puts the first at angle -90 degrees, so i = 0 gives x
// 4500, y 2600 - 1900 = 700, and a box at 3700, 400.
void MindMap(CanvasModel& c)
{
    CanvasNode* centre = Box(c, QStringLiteral("Central idea"), Topic, 3300, 2100, 2400, 1000, true);
    // White text stands out on the topic's strong blue fill.
    centre->setForeColor(RGB(255, 255, 255));
    const QStringList branches{QStringLiteral("Goals"), QStringLiteral("People"), QStringLiteral("Resources"),
                               QStringLiteral("Risks"),  QStringLiteral("Timing"), QStringLiteral("Questions")};
    for (int i = 0; i < branches.size(); ++i) {
        const double angle = 2 * M_PI * i / branches.size() - M_PI / 2;
        const double x = 4500 + 3500 * std::cos(angle);
        const double y = 2600 + 1900 * std::sin(angle);
        Tie(c, centre, Box(c, branches.at(i), Branch, x - 800, y - 300, 1600, 600));
    }
}

// Six notes in three columns and two rows: i % 3 picks the column and i / 3 the row, so i = 4
// lands at 600 + 2700, 600 + 2400 = 3300, 3000; the 2700 and 2400 steps leave 600 between the 2100
// by 1800 notes.
void Brainstorm(CanvasModel& c)
{
    for (int i = 0; i < 6; ++i) {
        CanvasNode* note = Box(c, QStringLiteral("Idea"), Note, 600 + (i % 3) * 2700, 600 + (i / 3) * 2400, 2100, 1800);
        note->setShadow(1);
    }
}

// Each of the three managers owns a band 3000 wide starting at 600; its two team members sit at
// left and left + 1300, so for m = 2 the manager is at 6900 and the members at 6600 and 7900, all
// tied to the director and their manager without arrow heads.
void OrganisationChart(CanvasModel& c)
{
    CanvasNode* head = Box(c, QStringLiteral("Director"), Person, 3750, 300, 1800, 700, true);
    for (int m = 0; m < 3; ++m) {
        const double left = 600 + m * 3000;
        CanvasNode* manager = Box(c, QStringLiteral("Manager"), Person, left + 300, 1800, 1800, 700);
        Tie(c, head, manager);
        for (int t = 0; t < 2; ++t)
            Tie(c, manager, Box(c, QStringLiteral("Team member"), Person, left + t * 1300, 3300, 1200, 700));
    }
}

// A two by two grid of 3800 by 2400 boxes: i % 2 is the column and i / 2 the row, so Threats (i =
// 3) sits at 4600, 2900, leaving 200 between boxes.
void SwotAnalysis(CanvasModel& c)
{
    const struct {
        const char* title;
        OleColor fill;
        OleColor border;
    } quadrants[] = {{"Strengths", RGB(213, 245, 227), RGB(39, 174, 96)},
                     {"Weaknesses", RGB(253, 235, 208), RGB(243, 156, 18)},
                     {"Opportunities", RGB(214, 234, 248), RGB(41, 128, 185)},
                     {"Threats", RGB(250, 219, 216), RGB(218, 68, 83)}};
    for (int i = 0; i < 4; ++i) {
        CanvasNode* n = Box(c, QLatin1String(quadrants[i].title), Style{1, quadrants[i].fill, quadrants[i].border},
                            600 + (i % 2) * 4000, 300 + (i / 2) * 2600, 3800, 2400, true);
        n->setAlignment(6); // the title at the top, centred
    }
}

// The icons: the slice in miniature, in the style of the program's own pictures.
void FlowchartIcon(QPainter& p)
{
    // A rounded terminal on top, a diamond in the middle and a filled box below; the two lines
    // join the terminal's foot (y 4.5) to the diamond's top (7.5) and the diamond's foot (13.5) to
    // the box's top (16.5).
    p.setBrush(IconInk::Paper);
    p.drawRoundedRect(QRectF(7.5, 1.5, 7, 3), 1.5, 1.5);
    p.drawPolygon(QPolygonF{{11, 7.5}, {15, 10.5}, {11, 13.5}, {7, 10.5}});
    p.setBrush(IconInk::Accent);
    p.drawRect(QRectF(7.5, 16.5, 7, 4));
    p.drawLine(QPointF(11, 4.5), QPointF(11, 7.5));
    p.drawLine(QPointF(11, 13.5), QPointF(11, 16.5));
}

void MindMapIcon(QPainter& p)
{
    // Each spoke is drawn before its circle, so the circle covers the spoke's outer end; the
    // accent ellipse drawn last covers all four inner ends.
    for (const QPointF end : {QPointF(4, 4), QPointF(18, 4), QPointF(4, 18), QPointF(18, 18)}) {
        p.drawLine(QPointF(11, 11), end);
        p.setBrush(IconInk::Paper);
        p.drawEllipse(end, 2.5, 2.5);
    }
    p.setBrush(IconInk::Accent);
    p.drawEllipse(QPointF(11, 11), 4.5, 3.5);
}

void OrganisationIcon(QPainter& p)
{
    // The connectors are drawn first so the boxes sit on top; the bar at y 10.5 drops at x 4, 11
    // and 18, the centres of the three lower boxes (1.5 + 2.5, and so on), stopping just above
    // their tops at 14.5.
    p.drawPolyline(QPolygonF{{11, 6}, {11, 10.5}});
    p.drawPolyline(QPolygonF{{4, 14}, {4, 10.5}, {18, 10.5}, {18, 14}});
    p.drawLine(QPointF(11, 10.5), QPointF(11, 14));
    p.setBrush(IconInk::Accent);
    p.drawRect(QRectF(7.5, 1.5, 7, 4.5));
    p.setBrush(IconInk::Paper);
    for (double x : {1.5, 8.5, 15.5})
        p.drawRect(QRectF(x, 14.5, 5, 4));
}

void SwotIcon(QPainter& p)
{
    // Four 8 by 8 squares with one unit between them, in the order of the chart's quadrants: i = 3
    // is drawn at 11.5, 11.5.
    const QColor colours[] = {QColor(39, 174, 96), QColor(243, 156, 18), IconInk::Accent, QColor(218, 68, 83)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawRect(QRectF(2.5 + (i % 2) * 9, 2.5 + (i / 2) * 9, 8, 8));
    }
}

// Renders the icon at 32 pixels and writes it as an ICO file; a failed write raises error 75 with
// the writer's own message.
void WriteIcon(const QIcon& icon, const QString& path)
{
    QImageWriter writer(path, "ico");
    if (!writer.write(icon.pixmap(32).toImage()))
        Raise(75, QStringLiteral("Could not write the icon '%1': %2").arg(path, writer.errorString()));
}

// name is the template's path under the Templates folder, without the extension; a slash puts it
// in a subfolder, which main makes before any file is written.
struct Template {
    const char* name;
    void (*fill)(CanvasModel&);
    void (*icon)(QPainter&);
};
}

int main(int argc, char** argv)
{
    // Built on machines without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qm_templates <Templates folder> <template extension>\n");
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    // The extension is given without its dot, which is added here.
    const QString ext = QLatin1Char('.') + QString::fromLocal8Bit(argv[2]);
    const Template databases[] = {{"Flowchart", Flowchart, FlowchartIcon},
                                  {"Mind Map", MindMap, MindMapIcon},
                                  {"Business/Organisation Chart", OrganisationChart, OrganisationIcon},
                                  {"Business/SWOT Analysis", SwotAnalysis, SwotIcon}};
    try {
        // Each pass overwrites the same two working files, slice.canvas and slice.ico, before
        // CreateTemplate is called with them.
        QTemporaryDir work;
        // The Business folder must exist because two template names start with it.
        if (!work.isValid() || !folder.mkpath(QStringLiteral("Business")))
            Raise(75, QStringLiteral("Cannot make the folders of the templates"));
        for (const Template& t : databases) {
            CanvasModel slice;
            t.fill(slice);
            const QString canvas = work.filePath(QStringLiteral("slice.canvas"));
            const QString icon = work.filePath(QStringLiteral("slice.ico"));
            slice.SaveFile(canvas);
            WriteIcon(DrawnIcon(t.icon, {32}), icon);
            CreateTemplate(canvas, icon, folder.filePath(QLatin1String(t.name) + ext));
        }
        // The flat template is a canvas file saved straight under the template extension, with no
        // icon of its own.
        CanvasModel flat;
        Brainstorm(flat);
        flat.SaveFile(folder.filePath(QStringLiteral("Brainstorm") + ext));
        WriteIcon(FlatTemplateIcon(), folder.filePath(QStringLiteral("Template.ico")));
    } catch (const AppError& e) {
        std::fprintf(stderr, "qm_templates: %s (error %ld)\n", qPrintable(e.Description), e.Number);
        return 1;
    }
    return 0;
}
