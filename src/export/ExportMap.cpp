/*
 * Exports one slice of a map to a comma-separated exchange file, taken from the saved map file
 * rather than from the canvas. Export first makes sure the file holds the current map, asking the
 * user and saving when needed. Exchange then reads the column lists of Nodes and Links to build
 * the header. AddRecords writes the slice's node rows, then its link rows, with Spelt turning each
 * stored value into the form of its column's type. ExchangeBytes gives the same content for a
 * database that is already open.
 */
#include "ExportMap.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "CsvWriter.h"
#include "DocumentWindow.h"
#include "Ui.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "dao.h"
#include "mapsave.h"
#include "vocabulary.h"

#include <limits>

namespace {

// A column's name and its dao type code, as the table's field list reports them.
struct Column {
    QString name;
    int type;
};

std::vector<Column> ColumnsOf(dao::Database& map, const QString& table)
{
    // WHERE 0 matches no row, so only the field list is read: the names and types in the table's
    // order.
    auto rs = map.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 0").arg(table));
    std::vector<Column> columns;
    for (const dao::Field& f : rs->Fields())
        columns.push_back({f.Name(), f.Type()});
    rs->Close();
    return columns;
}

// A stored value in the form its column's type gives it in the file.
QVariant Spelt(const dao::Field& f, int type)
{
    // A null stays an empty variant, so its cell is empty rather than 0 or "".
    if (f.IsNull())
        return {};
    switch (type) {
    case dao::dbBoolean:
        return f.Bool();
    case dao::dbSingle:
        // Narrowed to float so the value is written at the column's single precision, not as the
        // wider double the field reads.
        return float(f.Double());
    case dao::dbDouble:
    case dao::dbCurrency:
    case dao::dbDecimal:
        return f.Double();
    case dao::dbByte:
    case dao::dbInteger:
        return f.Long();
    case dao::dbLong: {
        // Colours may be stored unsigned; a 32-bit column spells them as its signed value.
        const qint64 v = f.Long();
        // For example 4294967295 lies above the qint32 maximum and within quint32, so it is spelt
        // -1; 2147483647 and any value above 4294967295 pass through unchanged.
        if (v > std::numeric_limits<qint32>::max() && v <= std::numeric_limits<quint32>::max())
            return qint64(qint32(quint32(v)));
        return v;
    }
    // Any other type, text among them, is written as its text.
    default:
        return f.TextOrEmpty();
    }
}

void AddRecords(dao::Database& map, CsvWriter& out, const QString& table, const QString& type,
                const std::vector<Column>& columns, int slice)
{
    // Only the rows of the given slice, in the order they were stored.
    auto rs = map.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [Slice]=? ORDER BY rowid").arg(table), {slice});
    std::vector<const dao::Field*> fields;
    // The fields are looked up once, so each row reads them by position.
    for (const Column& c : columns)
        fields.push_back(&rs->Fields(c.name));
    CsvWriter::Values values;
    for (; !rs->Eof(); rs->MoveNext()) {
        // Reused across rows and cleared, so no value of the previous row carries over.
        values.clear();
        values.append({QStringLiteral("Type"), type});
        for (size_t i = 0; i < columns.size(); ++i)
            values.append({columns[i].name, Spelt(*fields[i], columns[i].type)});
        out.addRecord(values);
    }
}

// Nodes are written before links, so every record of one kind comes before every record of the
// other.
CsvWriter Exchange(dao::Database& map, int slice)
{
    const std::vector<Column> nodes = ColumnsOf(map, QStringLiteral("Nodes"));
    const std::vector<Column> links = ColumnsOf(map, QStringLiteral("Links"));
    ColumnNames names;
    names.add(QStringLiteral("Type"));
    for (const Column& c : nodes)
        names.add(c.name);
    for (const Column& c : links)
        names.add(c.name); // a name the nodes have already is shared
    CsvWriter out(names.names());
    AddRecords(map, out, QStringLiteral("Nodes"), QStringLiteral("Node"), nodes, slice);
    AddRecords(map, out, QStringLiteral("Links"), QStringLiteral("Link"), links, slice);
    return out;
}

void Export(DocumentWindow& window, int slice, const QString& path)
{
    clsfrmMain& doc = window.clsSettings();
    // An empty database path means the map is untitled; Dirty means it has changes that are not
    // yet in the file.
    if (doc.Database().isEmpty() || doc.Dirty) {
        const int answer = Ui::get().MsgBox(QStringLiteral("This operation requirers the ") + sMapWord +
                                                QStringLiteral(" to be saved.\r\rSave changes and continue?"),
                                            MsgBoxStyle::YesNo + MsgBoxStyle::Question, sTitle);
        if (answer != MsgBoxResult::Yes)
            return;
        // A save that wrote nothing leaves the file as it was: exporting it would send out a
        // stale slice. The dirty flag is no test here, since a good save may leave it set.
        if (!DoSave(window) || doc.Database().isEmpty())
            return;
    }
    // On any failure the status line is cleared before the error passes on, just as a good export
    // clears it at the end.
    try {
        // Opened only after a possible save, so it reads what that save wrote.
        auto map = dao::OpenDatabase(doc.Database(), true);
        window.DoStatus(QStringLiteral("Creating output file..."));
        window.DoStatus(QStringLiteral("Filling output file..."));
        const CsvWriter out = Exchange(*map, slice);
        map->Close();
        window.DoStatus(QStringLiteral("Finishing..."));
        out.save(path);
    } catch (...) {
        window.DoStatus(QString());
        throw;
    }
    window.DoStatus(QString());
}

} // namespace

// Needs no window and writes no file: the caller gets the bytes.
QByteArray ExchangeBytes(dao::Database& map, int slice) { return Exchange(map, slice).bytes(); }

void ExportMap(DocumentWindow& window, int slice, const QString& path)
{
    PassUp("ExportMap", [&] { Export(window, slice, path); });
}

void ExportMap(CanvasModel& canvas, const QString& path)
{
    PassUp("ExportMap", [&] {
        DocumentWindow& window = WindowOf(canvas);
        // The slice is the index of the window canvas that is this canvas; return leaves the
        // lambda at the first match.
        for (int i = 0; i < window.CanvasCount(); ++i)
            if (window.AddFlow1(i) == &canvas)
                return Export(window, i, path);
        // Reached only when no canvas of the window matched.
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The canvas is not one of its window's slices"), QStringLiteral("ExportMap"));
    });
}
