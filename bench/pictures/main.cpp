// Picture export against Dia, whole process: the same diagram (a grid of nodes in four shapes,
// each with its text, linked to a neighbour by a line with an arrow head, every tenth link with a
// text) made as a canvas file and as a Dia file, then exported by picture_export and by
// `dia -n -e out -t svg|png in.dia`, runs times each, taking turns. Prints the wall time
// (min / median / max) and the peak resident memory of each process, Dia's time over ours and our
// memory over Dia's for SVG, and for PNG Dia's time per output pixel over ours (the pictures are
// not the same size: ours stops at 8000 pixels a side).
//     bench_pictures [--runs N] [--keep FOLDER] [--before EXPORTER] [nodes...]
// (5 runs; 1000 10000 50000 nodes). --keep leaves the diagrams and the pictures in FOLDER;
// --before times another build's picture_export too (the program before a change). Without dia on the PATH, only our figures
// are printed.
#include "CanvasModel.h"
#include "UndoGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawn, so each child gets this process's environment, including the offscreen
// platform that main sets with qputenv.
extern char** environ;

namespace {
// Sizes are in twips. Columns sit 2000 apart and nodes are 1300 wide, which leaves a 700-twip gap;
// rows sit 1500 apart and nodes are 800 high, also a 700 gap. The margin keeps node 0 off the
// origin.
constexpr double StepX = 2000, StepY = 1500, NodeW = 1300, NodeH = 800, Margin = 300;
// 1440 twips an inch over 2.54 cm an inch gives about 566.93 twips a centimetre, the factor Cm
// divides by.
constexpr double TwipsPerCm = 1440 / 2.54;

// Ends are node numbers in the Diagram. down picks the bottom-to-top route rather than
// right-to-left; text stays empty for nine links in ten.
struct Link {
    int from, to;
    bool down;
    QString text;
};

// One description feeds both writers, so the canvas file and the Dia file show the same nodes,
// colours, links and labels. shapes and fills are indexed by node number.
struct Diagram {
    int columns = 0;
    std::vector<int> shapes; // 0 ellipse, 1 rectangle, 2 rounded rectangle, 3 diamond
    std::vector<QRgb> fills;
    std::vector<Link> links;

    // At least 10 columns, else the rounded square root: 1000 nodes give 32 columns (31.6
    // rounded), 10000 give 100, 50000 give 224.
    explicit Diagram(int nodes) : columns(std::max(10, int(std::lround(std::sqrt(double(nodes))))))
    {
        // The fixed seed makes every diagram of a given node count identical from run to run and
        // between the two file formats.
        QRandomGenerator random(7);
        for (int i = 0; i < nodes; ++i) {
            shapes.push_back(int(random.bounded(4)));
            // bounded(55) yields 0 to 54, so red runs from 200 to 254 over a fixed green 220 and
            // blue 240.
            fills.push_back(qRgb(200 + int(random.bounded(55)), 220, 240));
        }
        // Each node to its right or lower neighbour, whichever there is, else either.
        for (int i = 0; i + 1 < nodes; ++i) {
            // right means i is not in the last column; below means a node exists one row down.
            // When neither holds, down is false and the link goes to i + 1, the first node of the
            // next row. The loop stops before the last node, which starts no link.
            const bool right = i % columns != columns - 1, below = i + columns < nodes;
            // A coin is drawn only when both neighbours exist, so about half of those links go
            // down.
            const bool down = below && (!right || random.bounded(2) == 0);
            // n is this link's index, so links 0, 10, 20 and so on carry the text "link n".
            const int n = int(links.size());
            links.push_back({i, down ? i + columns : i + 1, down, n % 10 == 0 ? QStringLiteral("link %1").arg(n) : QString()});
        }
    }
    // With 32 columns, node 33 sits in column 1, row 1: x = 2000 + 300 = 2300, y = 1500 + 300 =
    // 1800, size 1300 by 800.
    QRectF box(int i) const
    {
        return QRectF((i % columns) * StepX + Margin, (i / columns) * StepY + Margin, NodeW, NodeH);
    }
    static QString text(int i) { return QStringLiteral("Node %1").arg(i); }
};

// Builds the diagram in a fresh model, nodes first so every link's two ends already exist, then
// saves it to path.
void WriteCanvas(const Diagram& d, const QString& path)
{
    CanvasModel c;
    {
        // The guard is scoped to this block, so it has ended before SaveFile runs.
        UndoSuspend quiet(c);
        for (size_t i = 0; i < d.shapes.size(); ++i) {
            const QRectF b = d.box(int(i));
            CanvasNode* n = c.Nodes().Add(b.x(), b.y(), b.width(), b.height());
            n->setDescription(Diagram::text(int(i)));
            n->setShape(d.shapes[i] == 3 ? 3 : d.shapes[i]);
            const QRgb f = d.fills[i];
            // The QRgb is split into channels and rebuilt with RGB, the colour form the model's
            // setter takes.
            n->setFillColor(RGB(qRed(f), qGreen(f), qBlue(f)));
        }
        for (const Link& l : d.links) {
            CanvasLink* link = c.AddLink(c.nodeAt(l.from), c.nodeAt(l.to));
            if (!l.text.isEmpty())
                link->setText(l.text);
        }
    }
    c.SaveFile(path);
}

// Dia lengths are centimetres written with three decimals: 2000 twips become 3.528.
QByteArray Cm(double twips)
{
    return QByteArray::number(twips / TwipsPerCm, 'f', 3);
}

// Writes one point as "x,y" in centimetres; the margin of 300 twips becomes 0.529.
QByteArray Point(double x, double y)
{
    return "<dia:point val=\"" + Cm(x) + ',' + Cm(y) + "\"/>";
}

// The text is HTML-escaped so that &, < and > keep the XML well formed, and it sits between the #
// marks of the string element. The height of 0.291 cm is 8.25 / 72 inch × 2.54.
QByteArray DiaText(const QString& text, double x, double y)
{
    // 8.25 points, the nodes' font, centred on x with its baseline at y.
    return "<dia:attribute name=\"text\"><dia:composite type=\"text\">"
           "<dia:attribute name=\"string\"><dia:string>#" + text.toHtmlEscaped().toUtf8() + "#</dia:string></dia:attribute>"
           "<dia:attribute name=\"font\"><dia:font family=\"Arial\" style=\"0\" name=\"Helvetica\"/></dia:attribute>"
           "<dia:attribute name=\"height\"><dia:real val=\"0.291\"/></dia:attribute>"
           "<dia:attribute name=\"pos\">" + Point(x, y) + "</dia:attribute>"
           "<dia:attribute name=\"color\"><dia:color val=\"#000000\"/></dia:attribute>"
           "<dia:attribute name=\"alignment\"><dia:enum val=\"1\"/></dia:attribute>"
           "</dia:composite></dia:attribute>";
}

// Writes the Dia XML by hand, one line per object: all nodes first with ids O0 to On-1, then the
// lines and their labels. Any failure to open or flush ends the bench with qFatal.
void WriteDia(const Diagram& d, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<dia:diagram xmlns:dia=\"http://www.lysator.liu.se/~alla/dia/\">\n"
               "<dia:layer name=\"Background\" visible=\"true\" active=\"true\">\n");
    // Indexed by shape number. Shapes 1 and 2 both become a box; shape 2 differs only by the
    // corner radius added below.
    static const char* const types[] = {"Flowchart - Ellipse", "Flowchart - Box", "Flowchart - Box", "Flowchart - Diamond"};
    for (size_t i = 0; i < d.shapes.size(); ++i) {
        const QRectF b = d.box(int(i));
        const QRgb f = d.fills[i];
        // The id carries the node number, so each link's connections can name its two ends as O
        // plus from and to.
        QByteArray o = "<dia:object type=\"" + QByteArray(types[d.shapes[i]]) + "\" version=\"0\" id=\"O"
                     + QByteArray::number(qulonglong(i)) + "\">"
                     + "<dia:attribute name=\"elem_corner\">" + Point(b.x(), b.y()) + "</dia:attribute>"
                     + "<dia:attribute name=\"elem_width\"><dia:real val=\"" + Cm(b.width()) + "\"/></dia:attribute>"
                     + "<dia:attribute name=\"elem_height\"><dia:real val=\"" + Cm(b.height()) + "\"/></dia:attribute>"
                     + "<dia:attribute name=\"border_width\"><dia:real val=\"0.026\"/></dia:attribute>"
                     + "<dia:attribute name=\"inner_color\"><dia:color val=\""
                     + QColor(f).name().toLatin1() + "\"/></dia:attribute>";
        if (d.shapes[i] == 2)
            o += "<dia:attribute name=\"corner_radius\"><dia:real val=\"0.2\"/></dia:attribute>";
        // The label's baseline sits 55 twips, about 0.097 cm, below the box centre.
        o += DiaText(Diagram::text(int(i)), b.center().x(), b.center().y() + 55) + "</dia:object>\n";
        file.write(o);
    }
    for (size_t i = 0; i < d.links.size(); ++i) {
        const Link& l = d.links[i];
        const QRectF a = d.box(l.from), b = d.box(l.to);
        // A down link runs from the bottom middle of a to the top middle of b; any other runs from
        // right middle to left middle. Node 0 to node 1 goes from (1600, 700) to (2300, 700).
        const QPointF from = l.down ? QPointF(a.center().x(), a.bottom()) : QPointF(a.right(), a.center().y());
        const QPointF to = l.down ? QPointF(b.center().x(), b.top()) : QPointF(b.left(), b.center().y());
        // With N nodes, link i takes id N + 2i and its label N + 2i + 1. Ids never clash, and
        // links without text leave a gap.
        const QByteArray id = QByteArray::number(qulonglong(d.shapes.size() + 2 * i));
        QByteArray o = "<dia:object type=\"Standard - Line\" version=\"0\" id=\"O" + id + "\">"
                     + "<dia:attribute name=\"conn_endpoints\">" + Point(from.x(), from.y()) + Point(to.x(), to.y())
                     + "</dia:attribute>"
                     + "<dia:attribute name=\"end_arrow\"><dia:enum val=\"3\"/></dia:attribute>"
                     + "<dia:attribute name=\"end_arrow_length\"><dia:real val=\"0.25\"/></dia:attribute>"
                     + "<dia:attribute name=\"end_arrow_width\"><dia:real val=\"0.2\"/></dia:attribute>"
                     + "<dia:connections><dia:connection handle=\"0\" to=\"O" + QByteArray::number(l.from)
                     + "\" connection=\"16\"/><dia:connection handle=\"1\" to=\"O" + QByteArray::number(l.to)
                     + "\" connection=\"16\"/></dia:connections></dia:object>\n";
        if (!l.text.isEmpty()) {
            // The label is centred on the line's midpoint, its baseline 55 twips below it, as on
            // the nodes.
            const QPointF mid = (from + to) / 2;
            o += "<dia:object type=\"Standard - Text\" version=\"1\" id=\"O"
               + QByteArray::number(qulonglong(d.shapes.size() + 2 * i + 1)) + "\">"
               + DiaText(l.text, mid.x(), mid.y() + 55) + "</dia:object>\n";
        }
        file.write(o);
    }
    file.write("</dia:layer>\n</dia:diagram>\n");
    // A failed flush is fatal like a failed open. The file is closed when file goes out of scope.
    if (!file.flush())
        qFatal("cannot write %s", qPrintable(path));
}

// One process's wall time in seconds and its peak resident memory in megabytes.
struct Run {
    double seconds = 0;
    double peakMB = 0;
};

// Runs the program to its end, its output thrown away; the wall time and its peak resident set.
Run Spawn(const QStringList& command)
{
    // The byte arrays own the strings that argv points into, so they must outlive posix_spawn.
    // argv ends with the null pointer that exec needs.
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null, keeping the children's messages out of this
    // program's table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the time covers starting, loading and ending the
    // process.
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn does not search the PATH, so argv[0] must be a path. The exporter is built from
    // this program's folder, and dia comes from findExecutable.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    int status = 0;
    rusage usage{};
    // wait4 both waits for this child and fills its resource use. ru_maxrss is read as kilobytes,
    // as Linux gives it, hence the division by 1024.
    if (wait4(pid, &status, 0, &usage) != pid)
        qFatal("lost %s", argv[0]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    // A failed or killed child stops the whole bench, so no figure ever comes from a failed
    // export.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", qPrintable(command.join(u' ')));
    return {seconds, usage.ru_maxrss / 1024.0};
}

// Results of one program for one format and node count. runs fills during the loop; outputMB,
// pixels and size are set by Finish afterwards.
struct Figures {
    std::vector<Run> runs;
    double outputMB = 0;
    qint64 pixels = 0;
    QSize size;

    // The member pointer picks seconds or peakMB. With an even count the two middle values are
    // averaged: 1, 2, 3, 9 give 2.5.
    double median(double Run::*field) const
    {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    // Formats min, median and max of time and of peak memory, then the file size. A PNG also gets
    // its size and ns a pixel: a median of 0.5 s over 4,000,000 pixels prints 125.0.
    QString line() const
    {
        std::vector<double> s, m;
        for (const Run& r : runs) {
            s.push_back(r.seconds);
            m.push_back(r.peakMB);
        }
        std::sort(s.begin(), s.end());
        std::sort(m.begin(), m.end());
        QString text = QString::asprintf("%7.3f / %7.3f / %7.3f s   peak %6.1f / %6.1f / %6.1f MB   file %6.1f MB", s.front(),
                                         median(&Run::seconds), s.back(), m.front(), median(&Run::peakMB), m.back(),
                                         outputMB);
        if (pixels)
            text += QString::asprintf("   %d x %d px, %.1f ns a pixel", size.width(), size.height(),
                                      median(&Run::seconds) * 1e9 / double(pixels));
        return text;
    }
};

// Reads the PNG signature and the IHDR chunk that follows it; width and height are the big-endian
// 32-bit fields at bytes 16 and 20. A short or non-PNG file gives an empty QSize.
QSize PngSize(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG"))
        return {};
    auto be = [&](int at) {
        return int((uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]));
    };
    return QSize(be(16), be(20));
}

// Every run writes the same path, so the sizes read here are those of the last run's picture.
// 1048576 is bytes per MiB.
void Finish(Figures& f, const QString& out)
{
    f.outputMB = QFileInfo(out).size() / 1048576.0;
    if (out.endsWith(QLatin1String(".png"))) {
        f.size = PngSize(out);
        f.pixels = qint64(f.size.width()) * f.size.height();
    }
}
}

int main(int argc, char** argv)
{
    // No display is needed, and through environ the exporter children start offscreen too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 5;
    QString keep, baseline;
    std::vector<int> sizes;
    // Arguments are parsed by hand. --runs below 1 becomes 1, and a flag without a value or any
    // word that is not a positive number is ignored.
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == QLatin1String("--before") && i + 1 < args.size())
            baseline = args[++i];
        else if (args[i].toInt() > 0)
            sizes.push_back(args[i].toInt());
    }
    if (sizes.empty())
        sizes = {1000, 10000, 50000};
    // picture_export is expected next to this program.
    const QString exporter = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("picture_export"));
    // Empty when dia is not on the PATH; every Dia step below checks this.
    const QString dia = QStandardPaths::findExecutable(QStringLiteral("dia"));
    QTemporaryDir temporary;
    // The temporary folder is removed on exit; with --keep the files go to the given folder, made
    // if missing.
    const QDir work(keep.isEmpty() ? temporary.path() : keep);
    if (!work.exists() && !work.mkpath(QStringLiteral(".")))
        qFatal("cannot make %s", qPrintable(keep));

    std::printf("Picture export, whole process (start, load, write the picture, end), %d runs each, taking turns:\n"
                "ours: picture_export in.canvas out.svg|out.png; Dia: dia -n -e out -t svg|png in.dia.\n"
                "Times min / median / max; ratios of medians.\n",
                runs);
    if (dia.isEmpty())
        std::printf("dia is not installed: the comparison with Dia is skipped.\n");
    // Each node count gets one Diagram, written to both file formats.
    for (const int nodes : sizes) {
        const Diagram diagram(nodes);
        const QString canvas = work.filePath(QStringLiteral("d%1.canvas").arg(nodes));
        const QString diaFile = work.filePath(QStringLiteral("d%1.dia").arg(nodes));
        WriteCanvas(diagram, canvas);
        if (!dia.isEmpty())
            WriteDia(diagram, diaFile);
        std::printf("\n%d nodes, %d links:\n", nodes, int(diagram.links.size()));
        for (const char* kind : {"svg", "png"}) {
            const QString type = QLatin1String(kind);
            const QString oursOut = work.filePath(QStringLiteral("ours%1.%2").arg(nodes).arg(type));
            const QString beforeOut = work.filePath(QStringLiteral("before%1.%2").arg(nodes).arg(type));
            const QString diaOut = work.filePath(QStringLiteral("dia%1.%2").arg(nodes).arg(type));
            Figures ours, before, theirs;
            // Each round runs ours, then the older build, then Dia, so a slow stretch on the
            // machine falls on all of them alike rather than on one program's whole series.
            for (int r = 0; r < runs; ++r) {
                ours.runs.push_back(Spawn({exporter, canvas, oursOut}));
                if (!baseline.isEmpty())
                    before.runs.push_back(Spawn({baseline, canvas, beforeOut}));
                if (!dia.isEmpty())
                    theirs.runs.push_back(Spawn({dia, QStringLiteral("-n"), QStringLiteral("-e"), diaOut,
                                                 QStringLiteral("-t"), type, diaFile}));
            }
            const bool svg = type == QLatin1String("svg");
            Finish(ours, oursOut);
            std::printf("  %s ours   %s\n", svg ? "SVG" : "PNG", qPrintable(ours.line()));
            if (!baseline.isEmpty()) {
                Finish(before, beforeOut);
                std::printf("      before %s\n", qPrintable(before.line()));
            }
            if (!dia.isEmpty()) {
                Finish(theirs, diaOut);
                std::printf("      Dia    %s\n", qPrintable(theirs.line()));
            }
            // Time (a pixel for PNG: the sizes differ) and memory of one against another.
            auto compare = [&](const char* name, const Figures& slow, const char* baseName, const Figures& base,
                               bool aims) {
                // Ratio of median times. For PNG it is scaled by base pixels over slow pixels to
                // compare time a pixel: Dia at 2 s for 1,000,000 px against ours at 1 s for
                // 4,000,000 px gives 2 × 4 = 8.
                double t = slow.median(&Run::seconds) / base.median(&Run::seconds);
                if (!svg && base.pixels && slow.pixels)
                    t *= double(base.pixels) / double(slow.pixels);
                std::printf("      %s/%s time%s %.2fx%s, %s/%s memory %.2f%s\n", name, baseName, svg ? "" : " a pixel", t,
                            !aims ? "" : svg ? " (aim 5x)" : " (aim 3x)", baseName, name,
                            base.median(&Run::peakMB) / slow.median(&Run::peakMB), aims && svg ? " (aim 0.33)" : "");
            };
            // Aims are printed only for Dia against ours. The memory ratio is printed as base over
            // slow, so here it reads ours over Dia's.
            if (!dia.isEmpty())
                compare("Dia", theirs, "ours", ours, true);
            if (!baseline.isEmpty()) {
                compare("before", before, "ours", ours, false);
                if (!dia.isEmpty())
                    compare("Dia", theirs, "before", before, false);
            }
        }
    }
    return 0;
}
