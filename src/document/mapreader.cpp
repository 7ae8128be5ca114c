/*
 * MapReader reads checked values from the rows of a map file, raises BadRow for a value the format
 * does not allow, and rewrites a NULL error so it names its column. Fonts and link points are each
 * read in full from their tables on the first look-up and kept under upper-cased keys, so keys
 * match without regard to case; pictures are looked up again for each call. Guard paces the load:
 * it asks ResourcesAllowLoading at most once per BeatMs and, before a node, first lets beforePaint
 * run and the windows paint. SetProgress passes only whole-percent changes on to the window.
 */
#include "mapreader.h"

#include "DocumentWindow.h"
#include "Ui.h"
#include "dao.h"
#include "fontspictures.h"
#include "maperrors.h"
#include "mapschema.h"
#include "probe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// How often, at most, the guard reads the machine's memory again and the windows are painted
// during the node loop of a slice, in milliseconds.
constexpr qint64 BeatMs = 40;

// The largest font size a map may hold, in points.
constexpr double MaxFontSize = 4096;
}

MapReader::MapReader(dao::Database& db, DocumentWindow& window, QString path)
    : db_(db), window_(window), path_(std::move(path))
{
}

void MapReader::AddLocation(AppError& e, const char* table, qint64 row) const
{
    // For example, row 12 of Nodes adds " (file 'a.map', table Nodes, row 12)" to the description.
    e.Description += QStringLiteral(" (file '%1', table %2, row %3)").arg(path_, QLatin1String(table)).arg(row);
}

void MapReader::Bad(const QString& why) const { Raise(MapErr::BadRow, why, QStringLiteral("MapReader")); }

namespace {
// Reads a value; a NULL (94) names its column.
template <class Read>
auto Named(const dao::Field& f, Read read)
{
    try {
        return read();
    } catch (AppError& e) {
        // Only the NULL error is reworded; every other error passes up as it came, and the rethrow
        // carries the changed description.
        if (e.Number == dao::Err::InvalidUseOfNull)
            e.Description = QStringLiteral("Invalid use of Null in column %1").arg(f.Name());
        throw;
    }
}
}

qint64 MapReader::Whole(const dao::Field& f, bool unsignedToo) const
{
    const qint64 n = Named(f, [&] { return f.Long(); });
    // A dbInteger column must fit in 16 bits; any other column must fit in 32 signed bits, or up
    // to 4294967295 with unsignedToo, so 40000 in a dbInteger column is refused.
    const qint64 high = unsignedToo ? std::numeric_limits<quint32>::max() : std::numeric_limits<qint32>::max();
    const bool fits = f.Type() == dao::dbInteger ? n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max()
                                                 : n >= std::numeric_limits<qint32>::min() && n <= high;
    if (!fits)
        Bad(QStringLiteral("The column %1 holds %2, which it cannot hold").arg(f.Name()).arg(n));
    return n;
}

QString MapReader::Text(const dao::Field& f) const { return Fits(f, Named(f, [&] { return f.Text(); })); }

QString MapReader::TextOrEmpty(const dao::Field& f) const { return Fits(f, f.TextOrEmpty()); }

QString MapReader::Fits(const dao::Field& f, QString s) const
{
    // A size of 0 sets no bound, and only text columns are measured.
    if (f.Type() == dao::dbText && f.Size() > 0 && s.size() > f.Size())
        Bad(QStringLiteral("The column %1 holds %2 characters, more than its %3").arg(f.Name()).arg(s.size()).arg(f.Size()));
    return s;
}

bool MapReader::Bool(const dao::Field& f) const { return Named(f, [&] { return f.Bool(); }); }

double MapReader::Number(const dao::Field& f, double limit) const
{
    const double d = Named(f, [&] { return f.Double(); });
    // NaN and infinities are refused, and the limit bounds the absolute value, so -5000 with a
    // limit of 4096 is refused.
    if (!std::isfinite(d) || std::fabs(d) > limit)
        Bad(QStringLiteral("The column %1 holds %2, which is out of range").arg(f.Name()).arg(d));
    return d;
}

void MapReader::ReadFonts()
{
    auto rs = db_.OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, * FROM [Fonts] ORDER BY rowid"));
    const dao::Field& row = rs->Fields("RowNumber");
    const dao::Field& key = rs->Fields("Key");
    const dao::Field& name = rs->Fields("Name");
    const dao::Field& size = rs->Fields("Size");
    const dao::Field& bold = rs->Fields("Bold");
    const dao::Field& italic = rs->Fields("Italic");
    const dao::Field& underline = rs->Fields("Underline");
    const dao::Field& strike = rs->Fields("Strike");
    for (; !rs->Eof(); rs->MoveNext()) {
        InRow("Fonts", row.Long(), [&] {
            Font font;
            font.Bold = Bool(bold);
            font.Italic = Bool(italic);
            font.Name = Text(name);
            const double points = Number(size, MaxFontSize);
            // Number admits zero and negative sizes, which no font can have.
            if (points <= 0)
                Bad(QStringLiteral("The column Size holds %1, which is out of range").arg(points));
            font.setSize(points);
            font.Strikethrough = Bool(strike);
            font.Underline = Bool(underline);
            // The first row of a key is the one a look-up finds.
            const QString k = Text(key).toUpper();
            // With duplicate keys, later rows are skipped.
            if (!fonts_.contains(k))
                fonts_.insert(k, font);
        });
    }
}

Font MapReader::FontOf(const QString& key)
{
    if (!fontsRead_) {
        ReadFonts();
        fontsRead_ = true;
    }
    // An unknown key gives a default Font.
    return fonts_.value(key.toUpper(), Font());
}

void MapReader::ReadPoints()
{
    auto rs = db_.OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, [Link], [Index], [X], [Y] FROM [LinkPoints] ORDER BY rowid"));
    const dao::Field& row = rs->Fields("RowNumber");
    const dao::Field& link = rs->Fields("Link");
    const dao::Field& index = rs->Fields("Index");
    const dao::Field& x = rs->Fields("X");
    const dao::Field& y = rs->Fields("Y");
    // Rows of one link come one after the other: the list of the last one serves again.
    QString lastKey;
    std::vector<StoredPoint>* list = nullptr;
    for (; !rs->Eof(); rs->MoveNext()) {
        InRow("LinkPoints", row.Long(), [&] {
            const qint64 i = Whole(index);
            // Index must lie in 0 to MaxLinkPoints - 1; a link with more rows than that is refused
            // below.
            if (i < 0 || i >= MaxLinkPoints)
                Bad(QStringLiteral("The column Index holds %1; a link has points 0 to %2").arg(i).arg(MaxLinkPoints - 1));
            const QString key = TextOrEmpty(link).toUpper();
            if (!list || key != lastKey) {
                list = &points_[key];
                lastKey = key;
            }
            if (list->size() >= size_t(MaxLinkPoints))
                Bad(QStringLiteral("The link has more than %1 points").arg(MaxLinkPoints));
            list->push_back({i, QPointF(Single(Number(x, MaxMapTwips)), Single(Number(y, MaxMapTwips)))});
        });
    }
    // The stable sort keeps file order among points of equal index.
    for (auto& rows : points_)
        std::stable_sort(rows.begin(), rows.end(), [](const StoredPoint& a, const StoredPoint& b) { return a.index < b.index; });
}

const std::vector<StoredPoint>* MapReader::PointsOf(const QString& key)
{
    if (!pointsRead_) {
        ReadPoints();
        pointsRead_ = true;
    }
    const auto it = points_.constFind(key.toUpper());
    // nullptr when no row names the link.
    return it == points_.cend() ? nullptr : &it.value();
}

CanvasPicture MapReader::PictureOf(const QString& key) const
{
    // An empty key means no picture, and the table is not searched.
    if (key.isEmpty())
        return {};
    QByteArray bytes;
    LocatePicture(db_, key, bytes, false);
    return bytes.isEmpty() ? CanvasPicture() : CanvasPicture::fromData(bytes);
}

bool MapReader::Guard(bool beforeNode)
{
    const qint64 now = Ui::get().TickCount();
    // Between beats the last answer is returned; the first call always probes.
    if (probed_ && now - beat_ < BeatMs)
        return allowed_;
    allowed_ = ResourcesAllowLoading();
    // The first probe never paints, and a probe not made before a node checks resources without
    // painting.
    if (probed_ && beforeNode) {
        if (beforePaint)
            beforePaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    probed_ = true;
    beat_ = now;
    return allowed_;
}

void MapReader::SetProgress(double percent)
{
    const int p = int(percent);
    // Only whole-percent changes reach the window: 12.3 and then 12.9 both give 12, so the second
    // call does nothing.
    if (p != progress_) {
        progress_ = p;
        window_.setProgress(p);
    }
}
