// Writes 100,000 Nodes rows in one transaction and reads them back, once through the database
// engine (by field name, as the program does) and once through SQLite's own API (by column
// number), and prints both times and their ratio.
#include "dao.h"
#include "keys.h"
#include "mapschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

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
        r.Marked = i % 7 == 0;
        r.Transparent = false;
    }
    return rows;
}

// The engine, the way the program writes and reads rows: fields by name.
double EngineWrite(const QString& path, const std::vector<NodeRow>& rows)
{
    QElapsedTimer t;
    t.start();
    auto db = dao::OpenDatabase(path);
    db->BeginTrans();
    auto rs = db->OpenRecordset(QStringLiteral("Nodes"));
    for (const NodeRow& r : rows) {
        rs->AddNew();
        rs->Fields("Key").setValue(r.Key);
        rs->Fields("Top").setValue(r.Top);
        rs->Fields("Left").setValue(r.Left);
        rs->Fields("Height").setValue(r.Height);
        rs->Fields("Width").setValue(r.Width);
        rs->Fields("Shape").setValue(r.Shape);
        rs->Fields("ShapeOrientation").setValue(r.ShapeOrientation);
        rs->Fields("DrawStyle").setValue(r.DrawStyle);
        rs->Fields("DrawWidth").setValue(r.DrawWidth);
        rs->Fields("xTextMargin").setValue(r.xTextMargin);
        rs->Fields("yTextMargin").setValue(r.yTextMargin);
        rs->Fields("TextPos").setValue(r.TextPos);
        rs->Fields("Shadow").setValue(r.Shadow);
        rs->Fields("PicturePos").setValue(r.PicturePos);
        rs->Fields("Slice").setValue(r.Slice);
        rs->Fields("Description").setValue(r.Description);
        rs->Fields("Font").setValue(r.Font);
        rs->Fields("BorderColor").setValue(r.BorderColor);
        rs->Fields("FillColor").setValue(r.FillColor);
        rs->Fields("ForeColor").setValue(r.ForeColor);
        rs->Fields("Hidden").setValue(r.Hidden);
        rs->Fields("Selectable").setValue(r.Selectable);
        rs->Fields("Picture").setValue(r.Picture);
        rs->Fields("Tag").setValue(r.Tag);
        rs->Fields("Group").setValue(r.Group);
        rs->Fields("Level").setValue(r.Level);
        rs->Fields("Marked").setValue(r.Marked);
        rs->Fields("AutoSize").setValue(r.AutoSize);
        rs->Fields("Event").setValue(r.Event);
        rs->Fields("Transparent").setValue(r.Transparent);
        rs->Fields("zOrder").setValue(r.zOrder);
        rs->Fields("Alignment").setValue(r.Alignment);
        rs->Update();
    }
    rs->Close();
    db->CommitTrans(dao::dbForceOSFlush);
    db->Close();
    return double(t.nsecsElapsed()) / 1e6;
}

double EngineRead(const QString& path, qint64& check)
{
    QElapsedTimer t;
    t.start();
    auto db = dao::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Nodes] ORDER BY rowid"));
    for (; !rs->Eof(); rs->MoveNext()) {
        check += rs->Fields("Key").Text().size();
        check += qint64(rs->Fields("Top").Double() + rs->Fields("Left").Double() + rs->Fields("Height").Double()
                        + rs->Fields("Width").Double() + rs->Fields("DrawWidth").Double());
        check += rs->Fields("Shape").Long() + rs->Fields("ShapeOrientation").Long() + rs->Fields("DrawStyle").Long()
                 + rs->Fields("xTextMargin").Long() + rs->Fields("yTextMargin").Long() + rs->Fields("TextPos").Long()
                 + rs->Fields("Shadow").Long() + rs->Fields("PicturePos").Long() + rs->Fields("Slice").Long();
        check += rs->Fields("Description").Text().size() + rs->Fields("Font").Text().size();
        check += rs->Fields("BorderColor").Long() + rs->Fields("FillColor").Long() + rs->Fields("ForeColor").Long();
        check += rs->Fields("Hidden").Bool() + rs->Fields("Selectable").Bool();
        check += rs->Fields("Picture").Text().size() + rs->Fields("Tag").Text().size();
        check += rs->Fields("Group").TextOrEmpty().size() + rs->Fields("Level").Text().size();
        check += rs->Fields("Marked").Bool() + rs->Fields("AutoSize").Long();
        check += rs->Fields("Event").TextOrEmpty().size() + rs->Fields("Transparent").Bool();
        check += rs->Fields("zOrder").Long() + rs->Fields("Alignment").Long();
    }
    rs->Close();
    db->Close();
    return double(t.nsecsElapsed()) / 1e6;
}

// SQLite's own API, by column number, with the same values.
void BindText(sqlite3_stmt* s, int i, const QString& v)
{
    sqlite3_bind_text16(s, i, v.utf16(), int(v.size() * 2), SQLITE_STATIC);
}

QString ColumnText(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

double RawWrite(const QString& path, const std::vector<NodeRow>& rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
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
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return double(t.nsecsElapsed()) / 1e6;
}

double RawRead(const QString& path, qint64& check)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* s = nullptr;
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
        check += (sqlite3_column_int64(s, 20) != 0) + (sqlite3_column_int64(s, 21) != 0);
        check += ColumnText(s, 22).size() + ColumnText(s, 23).size();
        check += ColumnText(s, 24).size() + ColumnText(s, 25).size();
        check += (sqlite3_column_int64(s, 26) != 0) + sqlite3_column_int64(s, 27);
        check += ColumnText(s, 28).size() + (sqlite3_column_int64(s, 29) != 0);
        check += sqlite3_column_int64(s, 30) + sqlite3_column_int64(s, 31);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SeedRandom();
    QTemporaryDir dir;
    const std::vector<NodeRow> rows = MakeRows();
    double bestEngineWrite = 1e300, bestEngineRead = 1e300, bestRawWrite = 1e300, bestRawRead = 1e300;
    qint64 engineCheck = 0, rawCheck = 0;
    for (int run = 0; run < kRuns; ++run) {
        const QString engineMap = dir.filePath(QStringLiteral("engine%1.qmm").arg(run));
        const QString rawMap = dir.filePath(QStringLiteral("raw%1.qmm").arg(run));
        CreateBlankMap(engineMap);
        CreateBlankMap(rawMap);
        bestEngineWrite = std::min(bestEngineWrite, EngineWrite(engineMap, rows));
        bestRawWrite = std::min(bestRawWrite, RawWrite(rawMap, rows));
        engineCheck = rawCheck = 0;
        bestEngineRead = std::min(bestEngineRead, EngineRead(engineMap, engineCheck));
        bestRawRead = std::min(bestRawRead, RawRead(rawMap, rawCheck));
    }
    if (engineCheck != rawCheck) {
        std::fprintf(stderr, "bench_dao: the two reads differ (%lld, %lld)\n", (long long)engineCheck, (long long)rawCheck);
        return 1;
    }
    const double engine = bestEngineWrite + bestEngineRead, raw = bestRawWrite + bestRawRead;
    std::printf("%d Nodes rows, best of %d runs\n", kRows, kRuns);
    std::printf("  write: engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", bestEngineWrite, bestRawWrite,
                bestEngineWrite / bestRawWrite);
    std::printf("  read:  engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", bestEngineRead, bestRawRead,
                bestEngineRead / bestRawRead);
    std::printf("  both:  engine %8.1f ms   SQLite API %8.1f ms   ratio %.2f\n", engine, raw, engine / raw);
    return 0;
}
