/*
 * Turns a parsed comma-separated table into an ExchangeFile. The required columns are checked
 * first, and then each record becomes a node or a link, in file order. Node records go through
 * ReadNode, and their case-folded keys are indexed to their positions in the record list. Link
 * records resolve their two ends through that index and then take their looks from ReadLinkLook.
 * Because the index only grows as records are read, a link can only name nodes on earlier lines,
 * and any failure raises before anything is returned.
 */
#include "ImportMapFile.h"

#include "AppError.h"
#include "CsvTable.h"

#include <QHash>
#include <limits>

namespace {

// Bounds for ShapeOrientation, which is read as a 16-bit signed value: -5 is kept and 40000 is out
// of range.
constexpr qint64 Int16Min = std::numeric_limits<qint16>::min();
constexpr qint64 Int16Max = std::numeric_limits<qint16>::max();
// Colours are 32-bit values: written signed (system colours below 0), accepted unsigned too.
OleColor Colour(const CsvRecord& r, const QString& column)
{
    // Any value from -2147483648 to 4294967295 passes; the cast to quint32 wraps negatives modulo
    // 2^32, so -1 and 4294967295 give the same colour, 0xFFFFFFFF.
    return OleColor(quint32(r.integer(column, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max())));
}
// Takes CsvRecord::integer's default range for the column, then narrows the result to int.
int Whole(const CsvRecord& r, const QString& column) { return int(r.integer(column)); }

// The key keeps the file's letter case, and only the lookup in CheckExchangeTable folds it; line
// is kept so that later messages can name the record's line.
ExchangeNode ReadNode(const CsvRecord& r)
{
    ExchangeNode n;
    n.line = r.line();
    n.key = r.text(QStringLiteral("Key"));
    n.left = r.single(QStringLiteral("Left"));
    n.top = r.single(QStringLiteral("Top"));
    n.width = r.single(QStringLiteral("width"));
    n.height = r.single(QStringLiteral("height"));
    n.description = r.text(QStringLiteral("Description"));
    n.shape = Whole(r, QStringLiteral("Shape"));
    n.fillColor = Colour(r, QStringLiteral("FillColor"));
    n.borderColor = Colour(r, QStringLiteral("BorderColor"));
    n.foreColor = Colour(r, QStringLiteral("ForeColor"));
    n.picturePos = Whole(r, QStringLiteral("PicturePos"));
    n.drawStyle = Whole(r, QStringLiteral("DrawStyle"));
    n.drawWidth = r.single(QStringLiteral("DrawWidth"));
    n.shadow = Whole(r, QStringLiteral("Shadow"));
    n.shapeOrientation = int(r.integer(QStringLiteral("ShapeOrientation"), Int16Min, Int16Max));
    n.xTextMargin = Whole(r, QStringLiteral("xTextMargin"));
    n.yTextMargin = Whole(r, QStringLiteral("yTextMargin"));
    n.hidden = r.boolean(QStringLiteral("HIDDEN"));
    n.selectable = r.boolean(QStringLiteral("Selectable"));
    n.marked = r.boolean(QStringLiteral("Marked"));
    n.tag = r.text(QStringLiteral("Tag"));
    n.group = r.text(QStringLiteral("Group"));
    n.level = r.text(QStringLiteral("level"));
    return n;
}

// Fills only a link's looks; the caller has already set line, origin and destination, because
// resolving the ends needs the node index.
void ReadLinkLook(const CsvRecord& r, ExchangeLink& l)
{
    l.arrowDest = Whole(r, QStringLiteral("ArrowDest"));
    l.arrowMiddle = Whole(r, QStringLiteral("ArrowMiddle"));
    l.arrowSource = Whole(r, QStringLiteral("ArrowSource"));
    l.foreColor = Colour(r, QStringLiteral("ForeColor"));
    l.lineColor = Colour(r, QStringLiteral("LineColor"));
    l.drawStyle = Whole(r, QStringLiteral("DrawStyle"));
    l.drawWidth = r.single(QStringLiteral("DrawWidth"));
    l.style = Whole(r, QStringLiteral("style"));
    l.jumpStyle = Whole(r, QStringLiteral("JumpStyle"));
    l.arrowSizeDest = Whole(r, QStringLiteral("ArrowSizeDest"));
    l.arrowSizeMiddle = Whole(r, QStringLiteral("ArrowSizeMiddle"));
    l.arrowSizeSource = Whole(r, QStringLiteral("ArrowSizeSource"));
    l.text = r.text(QStringLiteral("text"));
    l.hidden = r.boolean(QStringLiteral("HIDDEN"));
    l.oriented = r.boolean(QStringLiteral("Oriented"));
    l.marked = r.boolean(QStringLiteral("Marked"));
    l.selectable = r.boolean(QStringLiteral("Selectable"));
}

} // namespace

namespace {

// nodeAt maps a folded node key to that node's position in file.records, which is also the value a
// link stores as one of its ends.
ExchangeFile CheckExchangeTable(const CsvTable& table, const QString& fileName)
{
    // Every record's key takes part in the renewal of the link ends, whatever its kind.
    for (const char* column : {"Type", "Key", "KeySource", "KeyDest"})
        if (table.columnIndex(QLatin1String(column)) < 0)
            RaiseCsv(ErrNo::ItemNotFound, fileName, 1, QStringLiteral("there is no column \"%1\"").arg(QLatin1String(column)));

    ExchangeFile file;
    file.path = fileName;
    // One entry per table record, nodes and links alike, so the positions follow the file's record
    // order.
    file.records.reserve(table.records().size());
    // Node keys compare without regard to case, as the map file's keys do.
    QHash<QString, size_t> nodeAt;
    nodeAt.reserve(qsizetype(table.records().size()));
    for (const CsvRecord& r : table.records()) {
        // Only the exact, case-sensitive text Node makes a node; "node", an empty Type or any
        // other text makes a link, which must then name two known ends.
        if (r.text(QStringLiteral("Type")) == QLatin1String("Node")) {
            ExchangeNode n = ReadNode(r);
            const QString folded = n.key.toCaseFolded();
            // Keys clash after folding, so Alpha and ALPHA are duplicates; nodeAt only ever holds
            // node positions, which is why the std::get on the earlier record holds.
            if (const auto it = nodeAt.constFind(folded); it != nodeAt.constEnd())
                RaiseCsv(ErrNo::ExternalFormat, fileName, r.line(),
                         QStringLiteral("the node key \"%1\" is given on line %2 already")
                             .arg(n.key)
                             .arg(std::get<ExchangeNode>(file.records[*it]).line));
            // The position is taken before emplace_back, so it is the index the node lands at: the
            // first record gets 0.
            nodeAt.insert(folded, file.records.size());
            file.records.emplace_back(std::move(n));
        } else {
            ExchangeLink l;
            l.line = r.line();
            // Lookups see only the nodes inserted so far, so a node defined after the link is
            // reported as missing.
            auto end = [&](const char* column) {
                const QString key = r.text(QLatin1String(column));
                const auto it = nodeAt.constFind(key.toCaseFolded());
                if (it == nodeAt.constEnd())
                    RaiseCsv(ErrNo::ExternalFormat, fileName, r.line(),
                             QStringLiteral("the link's %1 \"%2\" names no node on an earlier line")
                                 .arg(QLatin1String(column), key));
                return *it;
            };
            // The source is resolved first, so when both ends are unknown the error names
            // KeySource. Example: after nodes A at 0 and B at 1, a link from b to A gets origin 1
            // and destination 0.
            l.origin = end("KeySource");
            l.destination = end("KeyDest");
            ReadLinkLook(r, l);
            file.records.emplace_back(std::move(l));
        }
    }
    return file;
}

} // namespace

ExchangeFile ParseExchangeFile(const QByteArray& bytes, const QString& fileName)
{
    // Errors from CsvTable::Parse leave this function unwrapped; the checks only run on a table
    // that parsed.
    return CheckExchangeTable(CsvTable::Parse(bytes, fileName), fileName);
}

ExchangeFile ReadExchangeFile(const QString& path)
{
    // Runs the same checks as ParseExchangeFile, with path also naming the file in messages,
    // inside PassUp.
    return PassUp("ImportMap", [&] { return CheckExchangeTable(CsvTable::ReadFile(path), path); });
}

