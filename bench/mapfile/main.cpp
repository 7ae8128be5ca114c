// Saves and loads a big map (20 slices, each with 1,000 nodes and 1,000 links of two bends, in
// groups and levels, with a few pictures) through DoSave and DoLoad on a headless window, and
// writes and reads the same rows with SQLite's own API in one transaction (the floor). Prints
// the times, best of several runs, and their ratios. Aims: save within 2 times its floor, load
// within 3 times its floor.
#include "AppError.h"
#include "BestOf.h"
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "QtUi.h"
#include "blankmap.h"
#include "keys.h"
#include "mapload.h"
#include "mapsave.h"
#include "tags.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSlices = 20;
constexpr int kNodes = 1000;
constexpr int kRuns = 5;

// A 32 by 24 picture of one solid colour, encoded as PNG in memory; the hue steps 40 degrees per
// seed and wraps at 360, so seed 10 gives hue 40.
QByteArray Png(int seed)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds one group and one level to those the document already holds, then fills kSlices canvases:
// slice 0 reuses the window's first canvas, every later one comes from AddCanvas.
void BuildMap(HeadlessWindow& w)
{
    clsfrmMain& doc = w.document;
    doc.Groups().Create(QStringLiteral("Projects"), false);
    doc.Levels().Create(QStringLiteral("Someday"), false, 0x00CCCCCC);
    QStringList groups, levels;
    // The keys of every group and level, the new ones included, are what the node tags below refer
    // to.
    for (const auto& g : doc.Groups())
        groups << g->Key;
    for (const auto& l : doc.Levels())
        levels << l->Key;
    Font bold;
    bold.Bold = true;
    Font big;
    big.setSize(12);
    // Set before the loop, since a caption is written for each slice by its index.
    w.tabs.setTabCount(kSlices);
    for (int s = 0; s < kSlices; ++s) {
        CanvasModel& c = s == 0 ? *w.canvases[0] : *w.AddCanvas();
        w.tabs.captions[s] = QStringLiteral("Slice %1").arg(s + 1);
        // Slices 0, 5, 10 and 15 get a background picture, four in all.
        if (s % 5 == 0)
            c.setPicture(CanvasPicture::fromData(Png(s)));
        std::vector<CanvasNode*> nodes;
        for (int i = 0; i < kNodes; ++i) {
            // Rows of 40 nodes: node 41 sits at x = 100 + 1500 = 1600, y = 100 + 900 = 1000.
            CanvasNode* n = c.Nodes().Add(100 + 1500 * (i % 40), 100 + 900 * (i / 40), 1200, 600);
            n->setKey(GetGUID());
            n->setDescription(QStringLiteral("Node %1 of slice %2, with a few words").arg(i).arg(s));
            n->setEvent(i % 3 == 0 ? QStringLiteral("A second text for node %1").arg(i) : QString());
            // Each node's fill colour value differs from its neighbours' by one, so the saved rows
            // do not repeat.
            n->setFillColor(OleColor(0x00FFFFFF - i));
            n->setShape(i % 16);
            // Every seventh node gets a font, bold for odd i and size 12 for even i: node 7 is
            // bold, node 14 is big.
            if (i % 7 == 0)
                n->setFont(i % 2 ? bold : big);
            // One node per slice, the 501st, carries a picture of its own.
            if (i == 500)
                n->setPicture(CanvasPicture::fromData(Png(i + s)));
            // Odd nodes belong to two groups, their own key then the first key after a comma; node
            // 3 gets groups[3 % n] followed by "," and groups[0].
            SetTag(*n, QStringLiteral("GROUP"), groups[i % groups.size()] + (i % 2 ? "," + groups[0] : QString()));
            SetTag(*n, QStringLiteral("LEVEL"), levels[i % levels.size()]);
            nodes.push_back(n);
        }
        // Node i links to node (7i + 1) mod 1000, so node 0 links to 1 and node 999 to 994; 6i is
        // never congruent to -1 mod 1000, so no node links to itself.
        for (int i = 0; i < kNodes; ++i) {
            CanvasLink* l = nodes[size_t(i)]->OutLinks().Add(nodes[size_t((i * 7 + 1) % kNodes)]);
            // Two bends go in after the first point and before the last, so a link with two ends
            // gets the four points the printout speaks of.
            QList<QPointF> points = l->Points();
            points.insert(1, points.first() + QPointF(150, 200));
            points.insert(2, points.last() - QPointF(150, 200));
            l->setPoints(points);
            // Every tenth link also gets a text.
            if (i % 10 == 0)
                l->setText(QStringLiteral("link %1").arg(i));
        }
    }
}

// The floor: every row of the saved map written into a copy of the blank map, and read back,
// with SQLite's own API in one transaction. ReadAll keeps the rows (to write them again);
// ReadEvery only reads each value, as a loader must, texts as QString.
struct Rows {
    QString table;
    QStringList columns;
    // One row per entry, its values in the table's column order, as SELECT * returned them.
    std::vector<std::vector<QVariant>> values;
};

// Reads the eleven tables read-only, each value converted by its stored type; the column order
// kept here is what WriteAll's positional INSERT relies on.
std::vector<Rows> ReadAll(const QString& path)
{
    std::vector<Rows> all;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const char* table : {"Settings", "Slices", "Nodes", "Links", "LinkPoints", "Groups", "Levels", "Hyperlinks",
                              "Attachments", "Fonts", "Pictures"}) {
        Rows rows;
        rows.table = QString::fromLatin1(table);
        sqlite3_stmt* st = nullptr;
        // The table name goes in square brackets, SQLite's quoting for identifiers.
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM [%1]").arg(rows.table).toUtf8().constData(), -1, &st, nullptr);
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            rows.columns << QString::fromUtf8(sqlite3_column_name(st, c));
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(size_t(n));
            for (int c = 0; c < n; ++c)
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row.emplace_back(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT:
                    row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                       sqlite3_column_bytes(st, c)));
                    break;
                case SQLITE_BLOB:
                    row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
                    break;
                // NULL, the one remaining storage type, becomes an invalid QVariant, which
                // WriteAll binds back as NULL.
                default: row.emplace_back(); break;
                }
            rows.values.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        all.push_back(std::move(rows));
    }
    sqlite3_close(db);
    return all;
}

// Reads every value of the same tables inside one transaction, converting texts to QString as a
// loader would, but keeps only a running sum of numbers and sizes.
void ReadEvery(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    qint64 sum = 0;
    for (const char* table : {"Settings", "Slices", "Nodes", "Links", "LinkPoints", "Groups", "Levels", "Hyperlinks",
                              "Attachments", "Fonts", "Pictures"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(table)).toUtf8().constData(), -1, &st,
                           nullptr);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < n; ++c)
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
                // Floats are truncated to whole numbers for the sum.
                case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT:
                    sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c))
                               .size();
                    break;
                case SQLITE_BLOB: sum += QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)).size(); break;
                default: break;
                }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Puts the sum to a use, so the values read feed into something observable.
    if (sum == 42)
        std::puts("");
}

// Inserts every kept row into the same tables of the file at path, all in one transaction, one
// prepared statement per table.
void WriteAll(const QString& path, const std::vector<Rows>& all)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Rows& rows : all) {
        QStringList marks;
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            marks << QStringLiteral("?");
        // One placeholder per column: a table of three columns gives "INSERT INTO [T] VALUES
        // (?,?,?)".
        const QByteArray sql = QStringLiteral("INSERT INTO [%1] VALUES (%2)").arg(rows.table, marks.join(',')).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        for (const std::vector<QVariant>& row : rows.values) {
            for (size_t c = 0; c < row.size(); ++c) {
                const QVariant& v = row[c];
                // SQLite numbers its parameters from 1.
                const int i = int(c) + 1;
                switch (v.typeId()) {
                case QMetaType::LongLong: sqlite3_bind_int64(st, i, v.toLongLong()); break;
                case QMetaType::Double: sqlite3_bind_double(st, i, v.toDouble()); break;
                case QMetaType::QString: {
                    const QString& s = *static_cast<const QString*>(v.constData());
                    // SQLITE_STATIC means the text is not copied, so it must stay unchanged until
                    // the step; the row lives in all for the whole call. The length is in bytes,
                    // two per UTF-16 unit.
                    sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_STATIC);
                    break;
                }
                case QMetaType::QByteArray: {
                    const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
                    sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
                    break;
                }
                default: sqlite3_bind_null(st, i); break;
                }
            }
            // The step runs the insert; the reset lets the same statement take the next row's
            // bindings.
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The best time of kRuns runs, in milliseconds; prepare runs before each, untimed.
double Best(const std::function<void()>& prepare, const std::function<void()>& run)
{
    return BestMs(kRuns, prepare, run);
}

// Every save and load must do its whole work, or the times mean nothing.
void Must(bool done, const char* what)
{
    // The step's name serves as both the error's source and part of its description.
    if (!done)
        Raise(1, QStringLiteral("%1 returned false").arg(QLatin1String(what)), QLatin1String(what));
}

int Run()
{
    // Removed with both files when Run returns.
    QTemporaryDir dir;
    const QString map = dir.filePath(QStringLiteral("bench.qmm"));
    const QString floor = dir.filePath(QStringLiteral("floor.qmm"));

    // The build time covers making the window and filling the map.
    QElapsedTimer built;
    built.start();
    HeadlessWindow source;
    BuildMap(source);
    std::printf("map: %d slices of %d nodes and %d links with 4 points each, built in %.0f ms\n", kSlices, kNodes, kNodes,
                built.nsecsElapsed() / 1e6);

    source.document.setDatabase(map);
    // Every run saves the same map to the same path.
    const double save = Best([] {}, [&] { Must(DoSave(source), "DoSave"); });
    // The rows are read back from what DoSave wrote, so the floor writes exactly the same data;
    // count totals them over all tables.
    const std::vector<Rows> rows = ReadAll(map);
    size_t count = 0;
    for (const Rows& r : rows)
        count += r.values.size();
    // Each floor run starts from a fresh copy of the blank map, so no run inserts into rows left
    // by an earlier one.
    const double saveFloor = Best(
        [&] {
            QFile::remove(floor);
            QFile::copy(BlankMapPath(), floor);
        },
        [&] { WriteAll(floor, rows); });

    // Each load run gets a new window, made in the untimed step; replacing the pointer destroys
    // the previous window there too, outside the timing.
    std::unique_ptr<HeadlessWindow> target;
    const double load = Best([&] { target = std::make_unique<HeadlessWindow>(); },
                             [&] {
                                 target->document.setDatabase(map);
                                 Must(DoLoad(*target), "DoLoad");
                             });
    const double loadFloor = Best([] {}, [&] { ReadEvery(map); });

    std::printf("file: %.1f MB, %zu rows\n", QFile(map).size() / 1e6, count);
    // A save of 300 ms over a floor of 150 ms prints ratio 2.00, just at the aim's limit.
    std::printf("save: DoSave %.0f ms, SQLite API %.0f ms, ratio %.2f (aim under 2)\n", save, saveFloor, save / saveFloor);
    std::printf("load: DoLoad %.0f ms, SQLite API %.0f ms, ratio %.2f (aim under 3)\n", load, loadFloor, load / loadFloor);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen: run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The blank map and the default-node files of the build's application folder.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QM_APP_DIR);
    // Made after the environment is set, since the platform plugin is chosen when QApplication is
    // constructed.
    QApplication app(argc, argv);
    // The program's own service: the resource guard reads the machine's memory as it does there.
    QtUi ui;
    Ui::install(&ui);
    try {
        return Run();
    } catch (...) {
        // Any exception out of Run is reported as the current error's number, source and
        // description, and the run exits with 1.
        const AppError e = CurrentError();
        std::fprintf(stderr, "error %ld in %s: %s\n", e.Number, qPrintable(e.Source), qPrintable(e.Description));
        return 1;
    }
}
