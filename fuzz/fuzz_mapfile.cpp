// Fuzzes the map file reader on the rows a map file holds: the input is a list of rows written
// into the blank map's tables, then the map is loaded into a window. Any rows load or raise the
// program's error, never a crash, leak, hang or sanitizer report; a map that loads saves, and
// what it saves loads again.
//
// Input: one row a line, the table's name, then tab-separated Column=Value cells. A value is
// text ("\t", "\n", "\r" and "\\" escaped), "\N" for NULL, or "\x" and hexadecimal digits for a
// blob. Only the tables a map's content lives in take rows, and only their own columns.
#include "AppError.h"
#include "FuzzApp.h"
#include "AppFolder.h"
#include "HeadlessWindow.h"
#include "TestMain.h"
#include "mapload.h"
#include "mapsave.h"
#include "vocabulary.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

const QStringList Tables{"Slices", "Nodes", "Links", "LinkPoints", "Attachments", "Hyperlinks"};

QString blankMap;
QString mapPath;

QByteArray Unescaped(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

QSet<QByteArray> Columns(sqlite3* db, const QString& table)
{
    QSet<QByteArray> names;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8() + "\")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return names;
}

void InsertRow(sqlite3* db, const QString& table, const QSet<QByteArray>& columns, const QList<QByteArray>& cells)
{
    QList<QByteArray> names, values;
    for (const QByteArray& cell : cells) {
        const qsizetype eq = cell.indexOf('=');
        const QByteArray name = cell.left(eq);
        if (eq < 0 || !columns.contains(name) || names.contains(name))
            continue;
        names << name;
        values << cell.mid(eq + 1);
    }
    if (names.isEmpty())
        return;
    QByteArray sql = "INSERT INTO \"" + table.toUtf8() + "\" (";
    for (qsizetype i = 0; i < names.size(); ++i)
        sql += (i ? ",\"" : "\"") + names[i] + "\"";
    sql += ") VALUES (" + QByteArray("?,").repeated(names.size()).chopped(1) + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray& v = values[i];
        if (v == "\\N") {
            sqlite3_bind_null(st, i + 1);
        } else if (v.startsWith("\\x")) {
            const QByteArray blob = QByteArray::fromHex(v.mid(2));
            sqlite3_bind_blob(st, i + 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = Unescaped(v);
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    sqlite3_step(st); // a row the table's constraints refuse is simply not there
    sqlite3_finalize(st);
}

// A fresh copy of the blank map with the input's rows in it.
void WriteMap(const QByteArray& input)
{
    QFile::remove(mapPath);
    if (!QFile::copy(blankMap, mapPath))
        std::abort();
    QFile::setPermissions(mapPath, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(mapPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QHash<QString, QSet<QByteArray>> columns;
    for (const QByteArray& line : input.split('\n')) {
        QList<QByteArray> cells = line.split('\t');
        const QString table = QString::fromUtf8(cells.takeFirst());
        if (!Tables.contains(table))
            continue;
        if (!columns.contains(table))
            columns.insert(table, Columns(db, table));
        InsertRow(db, table, columns[table], cells);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartApplication<QApplication>(argc, argv);
    PrepareTestProcess();
    LoadTitle();
    LoadSettings();
    blankMap = AppFile(QStringLiteral("template.tpl"));
    if (!QFile::exists(blankMap)) {
        std::fprintf(stderr, "no blank map at %s: set QUILLMERE_APPDIR to the build's application folder\n",
                     qPrintable(blankMap));
        std::exit(1);
    }
    static QTemporaryDir work;
    mapPath = work.filePath(QStringLiteral("fuzz.qmap"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteMap(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TestUi().clear();
    {
        HeadlessWindow w;
        w.document.setDatabase(mapPath);
        try {
            if (!DoLoad(w))
                return 0;
        } catch (const AppError&) {
            return 0;
        }
        try {
            if (!DoSave(w))
                return 0;
        } catch (const AppError&) {
            return 0; // refused before anything was written
        }
    }
    HeadlessWindow again;
    again.document.setDatabase(mapPath);
    try {
        DoLoad(again);
    } catch (const AppError& e) {
        std::fprintf(stderr, "a map that saved does not load again: %s (Error #%ld)\n", qPrintable(e.Description),
                     e.Number);
        std::abort();
    }
    return 0;
}
