// Writes 100,000 Nodes rows in one transaction and reads them back, once through the database
// engine (fields taken by name once before the loop, as the program's loops do; and for
// comparison by name on every row) and once through SQLite's own API (by column number), and
// prints the processor times and their ratios.
#include "dao.h"
#include "keys.h"
#include "mapschema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Rows written and read per run; every run writes all of them on each side.
constexpr int kRows = 100000;
// Runs per measure; main keeps only the fastest time of each measure over these runs.
constexpr int kRuns = 7;

// The processor time this process spends (user and system), so that other programs on a busy
// machine blur the figures less than a wall clock would; waiting for the disk is not in it.
class CpuClock {
public:
    // The clock is read when the object is built, so a const CpuClock declared first in a function
    // also counts the opening, commit and close that follow it.
    CpuClock() : start_(Now()) {}
    double elapsedMs() const { return (Now() - start_) / 1e6; }

private:
    static double Now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        // Seconds and nanoseconds are folded into one count of nanoseconds, which elapsedMs
        // divides by 1e6; for example tv_sec 2 and tv_nsec 500000000 give 2.5e9 ns, or 2500 ms.
        return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
    }
    double start_;
};

// One row's values, all made before any timing so that neither side pays for making them; MakeRows
// never sets Picture or Event, so both stay empty strings.
struct NodeRow {
    QString Key, Description, Font, Picture, Tag, Group, Level, Event;
    double Top, Left, Height, Width, DrawWidth;
    int Shape, ShapeOrientation, DrawStyle, xTextMargin, yTextMargin, TextPos, Shadow, PicturePos, Slice;
    int BorderColor, FillColor, ForeColor, AutoSize, zOrder, Alignment;
    bool Hidden, Selectable, Marked, Transparent;
};

std::vector<NodeRow> MakeRows()
{
    std::vector<NodeRow> rows(kRows);
    // A single font value is shared by every row, while each row gets its own Key from a separate
    // GetGUID call.
    const QString font = GetGUID();
    for (int i = 0; i < kRows; ++i) {
        NodeRow& r = rows[size_t(i)];
        r.Key = GetGUID();
        r.Description = QStringLiteral("Node number %1 of the benchmark").arg(i);
        r.Font = font;
        r.Tag = QStringLiteral("|GROUP=%1|LEVEL=%2").arg(font, font);
        r.Group = QStringLiteral("General,Ideas");
        r.Level = QStringLiteral("Normal");
        r.Top = i * 1.5;
        r.Left = i * 2.25;
        r.Height = 600;
        r.Width = 1200;
        r.DrawWidth = 1;
        // The cycling values give, for i = 10, Shape 10, ShapeOrientation 2, Shadow 0, Slice 1,
        // Top 15 and Left 22.5.
        r.Shape = i % 16;
        r.ShapeOrientation = i % 4;
        r.DrawStyle = 0;
        r.xTextMargin = r.yTextMargin = 2;
        r.TextPos = r.Alignment = 7;
        r.Shadow = i % 5;
        r.PicturePos = 0;
        r.Slice = i % 3;
        r.BorderColor = 0;
        r.FillColor = 0xFFFFFF;
        r.ForeColor = 0;
        r.AutoSize = 0;
        r.zOrder = i;
        r.Hidden = false;
        r.Selectable = true;
        // Marked is true only for rows 0, 7, 14 and so on.
        r.Marked = i % 7 == 0;
        r.Transparent = false;
    }
    return rows;
}

// The fields of a Nodes row, taken from a recordset by name.
struct NodeFields {
    // Looks up all 32 fields by name once and keeps pointers to the Field objects that Fields
    // returns by reference, so a NodeFields is used only while its recordset is open and before
    // Close.
    explicit NodeFields(dao::Recordset& rs)
        : Key(&rs.Fields("Key")),
          Top(&rs.Fields("Top")),
          Left(&rs.Fields("Left")),
          Height(&rs.Fields("Height")),
          Width(&rs.Fields("Width")),
          Shape(&rs.Fields("Shape")),
          ShapeOrientation(&rs.Fields("ShapeOrientation")),
          DrawStyle(&rs.Fields("DrawStyle")),
          DrawWidth(&rs.Fields("DrawWidth")),
          xTextMargin(&rs.Fields("xTextMargin")),
          yTextMargin(&rs.Fields("yTextMargin")),
          TextPos(&rs.Fields("TextPos")),
          Shadow(&rs.Fields("Shadow")),
          PicturePos(&rs.Fields("PicturePos")),
          Slice(&rs.Fields("Slice")),
          Description(&rs.Fields("Description")),
          Font(&rs.Fields("Font")),
          BorderColor(&rs.Fields("BorderColor")),
          FillColor(&rs.Fields("FillColor")),
          ForeColor(&rs.Fields("ForeColor")),
          Hidden(&rs.Fields("Hidden")),
          Selectable(&rs.Fields("Selectable")),
          Picture(&rs.Fields("Picture")),
          Tag(&rs.Fields("Tag")),
          Group(&rs.Fields("Group")),
          Level(&rs.Fields("Level")),
          Marked(&rs.Fields("Marked")),
          AutoSize(&rs.Fields("AutoSize")),
          Event(&rs.Fields("Event")),
          Transparent(&rs.Fields("Transparent")),
          zOrder(&rs.Fields("zOrder")),
          Alignment(&rs.Fields("Alignment"))
    {
    }
    // One pointer per column, in the same order as the column list of the INSERT in RawWrite.
    dao::Field *Key, *Top, *Left, *Height, *Width, *Shape, *ShapeOrientation, *DrawStyle, *DrawWidth, *xTextMargin, *yTextMargin, *TextPos, *Shadow, *PicturePos, *Slice, *Description, *Font, *BorderColor, *FillColor, *ForeColor, *Hidden, *Selectable, *Picture, *Tag, *Group, *Level, *Marked, *AutoSize, *Event, *Transparent, *zOrder, *Alignment;
};

// The engine, the way the program writes rows: the fields taken once, before the loop.
double EngineWrite(const QString& path, const std::vector<NodeRow>& rows)
{
    // Timing starts before the database is opened, so opening, the commit and the close all count,
    // as they do in RawWrite.
    const CpuClock t;
    auto db = dao::OpenDatabase(path);
    // All rows go into one transaction, matching the BEGIN and COMMIT that bracket RawWrite's
    // inserts.
    db->BeginTrans();
    auto rs = db->OpenRecordset(QStringLiteral("Nodes"));
    // The fields are taken once, after the recordset is open, and reused for every AddNew in the
    // loop.
    const NodeFields f(*rs);
    for (const NodeRow& r : rows) {
        // Each row starts with AddNew, gets all 32 values and is stored by Update at the end of
        // the loop body.
        rs->AddNew();
        f.Key->setValue(r.Key);
        f.Top->setValue(r.Top);
        f.Left->setValue(r.Left);
        f.Height->setValue(r.Height);
        f.Width->setValue(r.Width);
        f.Shape->setValue(r.Shape);
        f.ShapeOrientation->setValue(r.ShapeOrientation);
        f.DrawStyle->setValue(r.DrawStyle);
        f.DrawWidth->setValue(r.DrawWidth);
        f.xTextMargin->setValue(r.xTextMargin);
        f.yTextMargin->setValue(r.yTextMargin);
        f.TextPos->setValue(r.TextPos);
        f.Shadow->setValue(r.Shadow);
        f.PicturePos->setValue(r.PicturePos);
        f.Slice->setValue(r.Slice);
        f.Description->setValue(r.Description);
        f.Font->setValue(r.Font);
        f.BorderColor->setValue(r.BorderColor);
        f.FillColor->setValue(r.FillColor);
        f.ForeColor->setValue(r.ForeColor);
        f.Hidden->setValue(r.Hidden);
        f.Selectable->setValue(r.Selectable);
        f.Picture->setValue(r.Picture);
        f.Tag->setValue(r.Tag);
        f.Group->setValue(r.Group);
        f.Level->setValue(r.Level);
        f.Marked->setValue(r.Marked);
        f.AutoSize->setValue(r.AutoSize);
        f.Event->setValue(r.Event);
        f.Transparent->setValue(r.Transparent);
        f.zOrder->setValue(r.zOrder);
        f.Alignment->setValue(r.Alignment);
        rs->Update();
    }
    rs->Close();
    db->CommitTrans(dao::dbForceOSFlush);
    db->Close();
    return t.elapsedMs();
}

// Folds every column of the current row into check, adding string lengths, the truncated sum of
// the doubles, and ints and bools as numbers, so that main can compare the three read paths; row 0
// contributes 0 + 0 + 600 + 1200 + 1 = 1801 from its doubles.
void ReadRow(const NodeFields& f, qint64& check)
{
    check += f.Key->Text().size();
    // The five doubles are summed before truncation, in the same order as RawRead sums columns 1,
    // 2, 3, 4 and 8, so both sides round the same way.
    check += qint64(f.Top->Double() + f.Left->Double() + f.Height->Double() + f.Width->Double() + f.DrawWidth->Double());
    check += f.Shape->Long() + f.ShapeOrientation->Long() + f.DrawStyle->Long() + f.xTextMargin->Long()
             + f.yTextMargin->Long() + f.TextPos->Long() + f.Shadow->Long() + f.PicturePos->Long() + f.Slice->Long();
    check += f.Description->Text().size() + f.Font->Text().size();
    check += f.BorderColor->Long() + f.FillColor->Long() + f.ForeColor->Long();
    check += f.Hidden->Bool() + f.Selectable->Bool();
    check += f.Picture->Text().size() + f.Tag->Text().size();
    check += f.Group->TextOrEmpty().size() + f.Level->Text().size();
    check += f.Marked->Bool() + f.AutoSize->Long();
    check += f.Event->TextOrEmpty().size() + f.Transparent->Bool();
    check += f.zOrder->Long() + f.Alignment->Long();
}

// The engine reading rows: the fields taken once before the loop (as the program's loops do), or
// looked up by name on every row.
double EngineRead(const QString& path, bool fieldsOnce, qint64& check)
{
    const CpuClock t;
    auto db = dao::OpenDatabase(path);
    // Both sides read with ORDER BY rowid, so the rows come back in the order they were inserted.
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Nodes] ORDER BY rowid"));
    // With fieldsOnce, one NodeFields serves the whole loop; otherwise a temporary one is built
    // per row, costing 32 lookups by name on each of the 100,000 rows.
    if (fieldsOnce) {
        const NodeFields f(*rs);
        for (; !rs->Eof(); rs->MoveNext())
            ReadRow(f, check);
    } else {
        for (; !rs->Eof(); rs->MoveNext())
            ReadRow(NodeFields(*rs), check);
    }
    rs->Close();
    db->Close();
    return t.elapsedMs();
}

// SQLite's own API, by column number, with the same values.
void BindText(sqlite3_stmt* s, int i, const QString& v)
{
    // The byte count is twice the QString's length, since each UTF-16 unit takes two bytes, so
    // "Normal" gives 12; SQLITE_STATIC makes SQLite use the buffer without copying it, which holds
    // here because rows outlives the statement.
    sqlite3_bind_text16(s, i, v.utf16(), int(v.size() * 2), SQLITE_STATIC);
}

QString ColumnText(sqlite3_stmt* s, int i)
{
    // Uses the column's byte length rather than a terminator; size() then counts UTF-16 units, the
    // same unit as the engine's Text().size().
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

double RawWrite(const QString& path, const std::vector<NodeRow>& rows)
{
    const CpuClock t;
    sqlite3* db = nullptr;
    // The flags omit SQLITE_OPEN_CREATE, so the file must already exist, which main ensures with
    // CreateBlankMap before each run.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // Prepared once and reused for every row; Group is quoted because GROUP is an SQL keyword, and
    // the 32 placeholders are numbered 1 to 32 in this column order.
    sqlite3_prepare_v2(db,
                       "INSERT INTO Nodes (Key, Top, Left, Height, Width, Shape, ShapeOrientation, DrawStyle, DrawWidth, "
                       "xTextMargin, yTextMargin, TextPos, Shadow, PicturePos, Slice, Description, Font, BorderColor, "
                       "FillColor, ForeColor, Hidden, Selectable, Picture, Tag, \"Group\", Level, Marked, AutoSize, Event, "
                       "Transparent, zOrder, Alignment) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    for (const NodeRow& r : rows) {
        BindText(s, 1, r.Key);
        sqlite3_bind_double(s, 2, r.Top);
        sqlite3_bind_double(s, 3, r.Left);
        sqlite3_bind_double(s, 4, r.Height);
        sqlite3_bind_double(s, 5, r.Width);
        sqlite3_bind_int(s, 6, r.Shape);
        sqlite3_bind_int(s, 7, r.ShapeOrientation);
        sqlite3_bind_int(s, 8, r.DrawStyle);
        sqlite3_bind_double(s, 9, r.DrawWidth);
        sqlite3_bind_int(s, 10, r.xTextMargin);
        sqlite3_bind_int(s, 11, r.yTextMargin);
        sqlite3_bind_int(s, 12, r.TextPos);
        sqlite3_bind_int(s, 13, r.Shadow);
        sqlite3_bind_int(s, 14, r.PicturePos);
        sqlite3_bind_int(s, 15, r.Slice);
        BindText(s, 16, r.Description);
        BindText(s, 17, r.Font);
        sqlite3_bind_int(s, 18, r.BorderColor);
        sqlite3_bind_int(s, 19, r.FillColor);
        sqlite3_bind_int(s, 20, r.ForeColor);
        sqlite3_bind_int(s, 21, r.Hidden);
        sqlite3_bind_int(s, 22, r.Selectable);
        BindText(s, 23, r.Picture);
        BindText(s, 24, r.Tag);
        BindText(s, 25, r.Group);
        BindText(s, 26, r.Level);
        sqlite3_bind_int(s, 27, r.Marked);
        sqlite3_bind_int(s, 28, r.AutoSize);
        BindText(s, 29, r.Event);
        sqlite3_bind_int(s, 30, r.Transparent);
        sqlite3_bind_int(s, 31, r.zOrder);
        sqlite3_bind_int(s, 32, r.Alignment);
        // Each step inserts one row; reset readies the same statement for the next row, and all 32
        // parameters are bound again every time.
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.elapsedMs();
}

double RawRead(const QString& path, qint64& check)
{
    const CpuClock t;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* s = nullptr;
    // The column numbers below assume the table stores its columns in the INSERT's order, 0 for
    // Key through 31 for Alignment; any other order would make rawCheck differ from the engine's
    // sums, and main would then return 1.
    sqlite3_prepare_v2(db, "SELECT * FROM Nodes ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        check += ColumnText(s, 0).size();
        check += qint64(sqlite3_column_double(s, 1) + sqlite3_column_double(s, 2) + sqlite3_column_double(s, 3)
                        + sqlite3_column_double(s, 4) + sqlite3_column_double(s, 8));
        check += sqlite3_column_int64(s, 5) + sqlite3_column_int64(s, 6) + sqlite3_column_int64(s, 7)
                 + sqlite3_column_int64(s, 9) + sqlite3_column_int64(s, 10) + sqlite3_column_int64(s, 11)
                 + sqlite3_column_int64(s, 12) + sqlite3_column_int64(s, 13) + sqlite3_column_int64(s, 14);
        check += ColumnText(s, 15).size() + ColumnText(s, 16).size();
        check += sqlite3_column_int64(s, 17) + sqlite3_column_int64(s, 18) + sqlite3_column_int64(s, 19);
        // Booleans are tested against zero so they add 0 or 1, as the engine's Bool() values do.
        check += (sqlite3_column_int64(s, 20) != 0) + (sqlite3_column_int64(s, 21) != 0);
        check += ColumnText(s, 22).size() + ColumnText(s, 23).size();
        check += ColumnText(s, 24).size() + ColumnText(s, 25).size();
        check += (sqlite3_column_int64(s, 26) != 0) + sqlite3_column_int64(s, 27);
        check += ColumnText(s, 28).size() + (sqlite3_column_int64(s, 29) != 0);
        check += sqlite3_column_int64(s, 30) + sqlite3_column_int64(s, 31);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return t.elapsedMs();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SeedRandom();
    QTemporaryDir dir;
    const std::vector<NodeRow> rows = MakeRows();
    // Starting at 1e300 makes the first run's time always the minimum so far.
    double engineWrite = 1e300, engineRead = 1e300, engineByName = 1e300, rawWrite = 1e300, rawRead = 1e300;
    qint64 engineCheck = 0, byNameCheck = 0, rawCheck = 0;
    // Best of several runs, the two sides taking turns, so that a busy moment of the machine
    // does not fall on one side only.
    for (int run = 0; run < kRuns; ++run) {
        // Each run writes fresh files, so every write fills a blank table instead of adding to an
        // earlier run's rows.
        const QString engineMap = dir.filePath(QStringLiteral("engine%1.qmm").arg(run));
        const QString rawMap = dir.filePath(QStringLiteral("raw%1.qmm").arg(run));
        CreateBlankMap(engineMap);
        CreateBlankMap(rawMap);
        engineWrite = std::min(engineWrite, EngineWrite(engineMap, rows));
        rawWrite = std::min(rawWrite, RawWrite(rawMap, rows));
        // The sums are reset every run, so after the loop they hold only the last run's reads, one
        // per read path.
        engineCheck = byNameCheck = rawCheck = 0;
        // The reads alternate between the engine and SQLite within the run, like the writes.
        engineRead = std::min(engineRead, EngineRead(engineMap, true, engineCheck));
        rawRead = std::min(rawRead, RawRead(rawMap, rawCheck));
        engineByName = std::min(engineByName, EngineRead(engineMap, false, byNameCheck));
    }
    // Any mismatch among the three sums ends the program with status 1 before any time is printed.
    if (engineCheck != rawCheck || byNameCheck != rawCheck) {
        std::fprintf(stderr, "bench_dao: the reads differ (%lld, %lld, %lld)\n", (long long)engineCheck,
                     (long long)byNameCheck, (long long)rawCheck);
        return 1;
    }
    // Each ratio is the engine over SQLite, so values above 1 mean the engine is slower; 130 ms
    // against 100 ms gives 1.30, the edge of the aim.
    std::printf("%d Nodes rows, best of %d runs (aim: engine within 1.3 times SQLite's own API)\n", kRows, kRuns);
    std::printf("  write:                engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", engineWrite, rawWrite,
                engineWrite / rawWrite);
    std::printf("  read:                 engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", engineRead, rawRead,
                engineRead / rawRead);
    std::printf("  read, names each row: engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", engineByName, rawRead,
                engineByName / rawRead);
    // The combined ratio divides sums of separate bests, which can come from different runs.
    std::printf("  write and read:       engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", engineWrite + engineRead,
                rawWrite + rawRead, (engineWrite + engineRead) / (rawWrite + rawRead));
    return 0;
}
