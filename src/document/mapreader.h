#pragma once
// A map file being read into a window: what the reading of every table shares. A map file is
// outside input, so every value goes through a typed read that checks it against its column
// (NULL, whole numbers beyond the column's width, texts beyond its length, sizes beyond what a
// canvas can hold), and a failure while a row is read names the file, the table and the row.
#include "AppError.h"
#include "CanvasPicture.h"
#include "Font.h"
#include "OleColor.h"

#include <QHash>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

namespace dao {
class Database;
class Field;
}
class CanvasModel;
class DocumentWindow;

// One row of LinkPoints: the point's position among its link's points, and where it is.
struct StoredPoint {
    qint64 index;
    QPointF at;
};

class MapReader {
public:
    MapReader(dao::Database& db, DocumentWindow& window, QString path);

    dao::Database& db() const { return db_; }
    DocumentWindow& window() const { return window_; }

    // Runs body for one row of table; an error leaving it names the file, table and row.
    template <class F>
    void InRow(const char* table, qint64 row, F&& body) const
    {
        try {
            body();
        } catch (AppError& e) {
            AddLocation(e, table, row);
            throw;
        }
    }

    // Typed reads of the current row. NULL raises 94; a whole number beyond its column's width,
    // a text beyond its column's length and a number beyond limit (or not finite) raise BadRow.
    qint64 Whole(const dao::Field& f) const { return Whole(f, false); }
    QString Text(const dao::Field& f) const;
    // NULL reads as the empty text.
    QString TextOrEmpty(const dao::Field& f) const;
    bool Bool(const dao::Field& f) const;
    double Number(const dao::Field& f, double limit) const;
    // Colours are 32-bit values, stored signed or unsigned.
    OleColor Colour(const dao::Field& f) const { return OleColor(quint32(Whole(f, true))); }
    // Raises BadRow with the reason.
    [[noreturn]] void Bad(const QString& why) const;

    // The font of a Fonts row by key; the default font for a key that names none.
    Font FontOf(const QString& key);
    // The stored points of the link with that key (without regard to case), by position; nullptr
    // when it has none. The whole table is read at the first call, in stored order, which is the
    // order in which a save writes a link's points one after the other.
    const std::vector<StoredPoint>* PointsOf(const QString& key);
    // The picture of a Pictures row by key; none for a key that names none.
    CanvasPicture PictureOf(const QString& key) const;

    // The resource guard: false when the load must stop. The probe is read at the first check
    // of the load and then again at the first check after each beat of the Ui service's clock
    // (a few milliseconds), since reading the machine's memory costs more than building a node
    // or making an empty slice. The beat falling before a node also keeps the windows painted
    // (input waits until the load is over).
    bool Guard(bool beforeNode);
    void SetProgress(double percent);
    // Runs before the guard's beat lets the windows paint.
    std::function<void()> beforePaint;

private:
    qint64 Whole(const dao::Field& f, bool unsignedToo) const;
    // The text, unless it is longer than its column.
    QString Fits(const dao::Field& f, QString s) const;
    void AddLocation(AppError& e, const char* table, qint64 row) const;
    void ReadFonts();
    void ReadPoints();

    dao::Database& db_;
    DocumentWindow& window_;
    QString path_;
    bool fontsRead_ = false;
    QHash<QString, Font> fonts_; // by key in upper case
    bool pointsRead_ = false;
    QHash<QString, std::vector<StoredPoint>> points_; // by link key in upper case
    bool probed_ = false;
    qint64 beat_ = 0; // when the probe was last read, by the Ui service's clock
    bool allowed_ = true;
    int progress_ = -1;
};

// The largest position, size or line width a map file may hold, in twips (about 17 km), and
// the most points one link may have: anything beyond is damage, not a drawing.
constexpr double MaxMapTwips = 1e9;
constexpr int MaxLinkPoints = 10000;

// Fills the canvas with the nodes and links of one slice; while the nodes are made the progress
// bar shows how far the list of slices has been read. False when the resource guard stopped the
// load.
bool LoadSliceContent(MapReader& reader, int slice, CanvasModel& canvas, double slicesRead);
