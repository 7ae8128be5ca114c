#include "mapsave.h"

#include "BusyWindow.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "Ui.h"
#include "clsfrmMain.h"
#include "commondialogs.h"
#include "dao.h"
#include "dbutils.h"
#include "errnumbers.h"
#include "files.h"
#include "fontspictures.h"
#include "keys.h"
#include "mapopen.h"
#include "mapschema.h"
#include "ReplaceFile.h"
#include "tags.h"
#include "vocabulary.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <limits>
#include <optional>

namespace {

// Adds rows to one table, many rows to a statement (their order kept); Flush writes what is
// waiting. A text longer than its column, or a whole number beyond it (16 bits, or 32 bits,
// colours unsigned), raises as the engine does for a value the column cannot hold, so a save
// never writes what a load would refuse.
class RowWriter {
public:
    RowWriter(dao::Database& db, const QString& table, const QStringList& columns) : db_(db), table_(table), columns_(columns)
    {
        QStringList names, marks;
        dao::TableDef& def = db.TableDefs().Item(table);
        for (const QString& c : columns) {
            names << QStringLiteral("[%1]").arg(c);
            marks << QStringLiteral("?");
            const dao::Field& f = def.Fields().Item(c);
            sizes_ << (f.Type() == dao::dbText ? f.Size() : 0);
            types_ << f.Type();
        }
        head_ = QStringLiteral("INSERT INTO [%1] (%2) VALUES ").arg(table, names.join(QLatin1String(", ")));
        row_ = QStringLiteral("(%1)").arg(marks.join(QLatin1String(", ")));
        full_ = Statement(Batch);
    }

    void Add(const QVariantList& values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            if (sizes_[i] > 0 && values[i].typeId() == QMetaType::QString && values[i].toString().size() > sizes_[i])
                Raise(dao::Err::FieldTooSmall,
                      QStringLiteral("The field is too small to accept the amount of data you attempted to add: %1 characters "
                                     "for the column %2 of table %3, which holds %4")
                          .arg(values[i].toString().size())
                          .arg(columns_[i], table_)
                          .arg(sizes_[i]),
                      QStringLiteral("DAO.Database"));
            else if (Whole(values[i]) && !Holds(types_[i], values[i].toLongLong()))
                Raise(ErrNo::Overflow,
                      QStringLiteral("Overflow: the column %1 of table %2 cannot hold %3")
                          .arg(columns_[i], table_)
                          .arg(values[i].toLongLong()),
                      QStringLiteral("DAO.Database"));
        waiting_ += values;
        if (++rows_ == Batch)
            Flush();
    }

    void Flush()
    {
        if (rows_ == 0)
            return;
        db_.Execute(rows_ == Batch ? full_ : Statement(rows_), waiting_, dao::dbFailOnError);
        waiting_.clear();
        rows_ = 0;
    }

private:
    static constexpr int Batch = 64;

    static bool Whole(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return true;
        default: return false;
        }
    }

    static bool Holds(int type, qint64 n)
    {
        if (type == dao::dbInteger)
            return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
        if (type == dao::dbLong)
            return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<quint32>::max();
        return true;
    }

    QString Statement(int rows) const
    {
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << row_;
        return head_ + all.join(QLatin1String(", "));
    }

    dao::Database& db_;
    QString table_;
    QStringList columns_;
    QList<int> sizes_;
    QList<int> types_;
    QString head_, row_, full_;
    QVariantList waiting_;
    int rows_ = 0;
};

// Texts compare as the database compares them: without regard to the case of ASCII letters.
QString AsciiFolded(QString s)
{
    for (QChar& c : s)
        if (c.unicode() < 128)
            c = c.toLower();
    return s;
}

// The map of one window into a new map file, table by table.
class Writer {
public:
    Writer(dao::Database& db, DocumentWindow& window)
        : db_(db), window_(window), doc_(window.clsSettings()), tabs_(window.SSTab()),
          nodes_(db, QStringLiteral("Nodes"),
                 {"Key", "Top", "Left", "Height", "Width", "Shape", "ShapeOrientation", "DrawStyle", "DrawWidth", "xTextMargin",
                  "yTextMargin", "TextPos", "Shadow", "PicturePos", "Slice", "Description", "Font", "BorderColor", "FillColor",
                  "ForeColor", "Hidden", "Selectable", "Picture", "Tag", "Group", "Level", "Marked", "AutoSize", "Event",
                  "Transparent", "zOrder", "Alignment"}),
          links_(db, QStringLiteral("Links"),
                 {"Key", "KeySource", "KeyDest", "Style", "ArrowSource", "ArrowDest", "ArrowMiddle", "ArrowSizeSource",
                  "ArrowSizeDest", "ArrowSizeMiddle", "DrawStyle", "DrawWidth", "JumpStyle", "Slice", "Text", "Font", "ForeColor",
                  "LineColor", "Hidden", "Selectable", "Rigid", "Oriented", "Marked", "Zorder"}),
          points_(db, QStringLiteral("LinkPoints"), {"Index", "Link", "X", "Y"})
    {
    }

    void Empty()
    {
        dao::Transaction tx(db_);
        for (const char* table : {"Nodes", "Links", "LinkPoints", "Slices", "Fonts", "Groups", "Levels", "Pictures",
                                  "Attachments", "Hyperlinks"})
            db_.Execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)), dao::dbFailOnError);
        tx.Commit(dao::dbForceOSFlush);
    }

    void SettingsRow()
    {
        const QString who = UserName() + QLatin1Char(' ');
        const QString when = QLocale().toString(Ui::get().Now(), QStringLiteral("dd MMM yyyy HH:mmss"));
        auto rs = db_.OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber FROM [Settings] ORDER BY rowid"));
        if (rs->Eof())
            db_.Execute(QStringLiteral("INSERT INTO [Settings] ([Author], [CreateTime], [Modified], [ModifyTime]) VALUES (?, ?, ?, ?)"),
                        {who, when, who, when}, dao::dbFailOnError);
        else
            db_.Execute(QStringLiteral("UPDATE [Settings] SET [Modified]=?, [ModifyTime]=?"), {who, when}, dao::dbFailOnError);
    }

    // The slice is read where it is: selecting its tab would show each slice in turn, and the
    // strip lays all its tabs out again for each tab selected.
    void Slice(int index)
    {
        window_.DoStatus(QStringLiteral("Saving slice name..."));
        CanvasModel& canvas = *window_.AddFlow1(index);
        const int zoom = canvas.xZoom() == 75 || canvas.xZoom() == 100 || canvas.xZoom() == 150 ? canvas.xZoom() : 0;
        const QString timeline = GetTag(canvas, QStringLiteral("TM_Align"));
        bool numeric = false;
        const int timelineValue = timeline.toInt(&numeric);
        RowWriter slices(db_, QStringLiteral("Slices"),
                         {"Index", "Text", "BackColor", "Picture", "GridLines", "Timeline", "IncMissing", "xZoom", "yZoom"});
        slices.Add({index, tabs_.TabCaption(index + 1), qint64(canvas.BackColor()), PictureKey(canvas.Picture()),
                    canvas.GridLines(), numeric ? timelineValue : 0,
                    GetTag(canvas, QStringLiteral("Missing")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0, zoom,
                    zoom});
        slices.Flush();

        const int count = canvas.nodeCount();
        window_.DoStatus(QStringLiteral("Saving Nodes..."));
        for (int i = 0; i < count; ++i) {
            Progress(i + 1, count);
            CanvasNode* n = canvas.nodeAt(i);
            if (n->Key().isEmpty())
                n->setKey(GetGUID());
            // Each node at its own size, as without the second texts shown.
            const QSizeF size = n->ownSize();
            nodes_.Add({n->Key(), Single(n->Top()), Single(n->Left()), Single(size.height()), Single(size.width()), n->Shape(),
                        n->ShapeOrientation(), n->DrawStyle(), Single(n->DrawWidth()), n->xTextMargin(), n->yTextMargin(),
                        n->Alignment(), n->Shadow(), n->PicturePos(), index, n->Description(), FontKey(n->Font()),
                        qint64(n->BorderColor()), qint64(n->FillColor()), qint64(n->ForeColor()), n->Hidden(), n->Selectable(),
                        PictureKey(n->Picture()), n->Tag(),
                        doc_.Groups().GroupNameForKey(GetTag(*n, QStringLiteral("GROUP"))),
                        doc_.Levels().LevelNameForKey(GetTag(*n, QStringLiteral("LEVEL"))), n->Marked(), n->AutoSize(),
                        n->Event(), n->Transparent(), n->zOrder(), n->Alignment()});
        }

        window_.DoStatus(QStringLiteral("Saving Links..."));
        for (int i = 0; i < count; ++i) {
            Progress(i + 1, count);
            CanvasNode* n = canvas.nodeAt(i);
            for (CanvasLink* l : n->attachedLinks()) {
                if (l->OriginNode() != n)
                    continue;
                const QString key = GetGUID();
                l->setKey(key);
                links_.Add({key, n->Key(), l->DestinationNode()->Key(), l->Style(), l->ArrowSource(), l->ArrowDest(),
                            l->ArrowMiddle(), l->ArrowSizeSource(), l->ArrowSizeDest(), l->ArrowSizeMiddle(), l->DrawStyle(),
                            Single(l->DrawWidth()), l->JumpStyle(), index, l->Text(), FontKey(l->Font()),
                            qint64(l->ForeColor()), qint64(l->LineColor()), l->Hidden(), l->Selectable(), l->Rigid(),
                            l->Oriented(), l->Marked(), l->zOrder()});
                const QList<QPointF> points = l->ownPoints();
                for (int p = 0; p < points.size(); ++p)
                    points_.Add({p, key, Single(points[p].x()), Single(points[p].y())});
            }
        }
        nodes_.Flush();
        links_.Flush();
        points_.Flush();
    }

    void Groups()
    {
        window_.DoStatus(QStringLiteral("Saving Groups..."));
        RowWriter rows(db_, QStringLiteral("Groups"), {"Group", "Selected"});
        for (const auto& g : doc_.Groups())
            rows.Add({g->GroupName, g->Selected});
        rows.Flush();
    }

    void Levels()
    {
        window_.DoStatus(QStringLiteral("Saving Levels..."));
        RowWriter rows(db_, QStringLiteral("Levels"), {"Level", "Selected", "Colour"});
        for (const auto& l : doc_.Levels())
            rows.Add({l->LevelName, l->Selected, qint64(l->Color)});
        rows.Flush();
    }

    // A hyperlink inside the map names its slice by the tab's key, which follows the slice when
    // slices are moved; the stored number is taken from it now.
    void Hyperlinks()
    {
        window_.DoStatus(QStringLiteral("Saving HyperLinks..."));
        RowWriter rows(db_, QStringLiteral("Hyperlinks"), {"NodeKey", "Filename", "Slice", "Node"});
        for (const auto& h : doc_.Hyperlinks()) {
            short slice = h->Slice;
            if (h->Map.isEmpty() && !h->SliceKey.isEmpty())
                for (int t = 0; t < tabs_.TabCount(); ++t)
                    if (tabs_.TabKey(t) == h->SliceKey) {
                        slice = short(t + 1);
                        break;
                    }
            rows.Add({h->Node, h->Map, slice, h->DestNode});
        }
        rows.Flush();
    }

    // An embedded file's bytes come from the file; an extracted copy that is gone, or one that
    // could not be made, gives the bytes it was to be made from, never a file of the name the map
    // holds. Either is moved a part at a time into a value made as long as it.
    void Attachments()
    {
        for (const auto& a : doc_.Attachments()) {
            // A file of the private temporary folder is gone when the program ends: never linked, it stays embedded.
            if (!a->Embed && InTempPath(a->Filename))
                a->Embed = true;
            window_.DoStatus(QStringLiteral("Saving Attachments (") + a->Filename + QStringLiteral(")..."));
            const QVariantList row{a->Key, a->Node, a->Filename, a->Embed};
            if (!a->Embed) {
                db_.Execute(QStringLiteral("INSERT INTO [Attachments] ([Key], [NodeKey], [Filename], [Embed]) VALUES (?, ?, ?, ?)"),
                            row, dao::dbFailOnError);
                continue;
            }
            const MakeBlob make = [&](qint64 length) {
                db_.Execute(QStringLiteral("INSERT INTO [Attachments] ([Key], [NodeKey], [Filename], [Embed], [Data]) "
                                           "VALUES (?, ?, ?, ?, zeroblob(?))"),
                            row + QVariantList{length}, dao::dbFailOnError);
                return db_.OpenBlob(QStringLiteral("Attachments"), QStringLiteral("Data"), db_.LastInsertedRow(), true);
            };
            if (a->Source && a->Filename == a->Extracted && (a->Unextracted || !FileExists(a->Filename)))
                CopyBlob(a->Source->OpenBlob(QStringLiteral("Attachments"), QStringLiteral("Data"), a->SourceRow, false).get(), make);
            else
                ReadFileIntoBlob(a->Filename, make);
        }
    }

private:
    void Progress(int done, int count)
    {
        const int p = int(float(done) / float(count) * 100.0f);
        if (p != progress_) {
            progress_ = p;
            window_.setProgress(p);
        }
    }

    // A Pictures row of its own for every picture; the empty key for none.
    QString PictureKey(const CanvasPicture& picture)
    {
        if (picture.isNull())
            return QString();
        QByteArray bytes = picture.data();
        return LocatePicture(db_, QString(), bytes, true);
    }

    // One Fonts row per distinct font, found in memory after its first use.
    QString FontKey(Font font)
    {
        // Most items share a font with the item before them.
        if (lastFont_ && font.Name == lastFont_->Name && font.Size == lastFont_->Size && font.Bold == lastFont_->Bold
            && font.Italic == lastFont_->Italic && font.Underline == lastFont_->Underline
            && font.Strikethrough == lastFont_->Strikethrough)
            return lastFontKey_;
        lastFont_ = font;
        const QString id = QStringLiteral("%1|%2|%3%4%5%6")
                               .arg(AsciiFolded(font.Name))
                               .arg(RoundFontSize(font.Size))
                               .arg(int(font.Bold))
                               .arg(int(font.Italic))
                               .arg(int(font.Underline))
                               .arg(int(font.Strikethrough));
        auto it = fonts_.constFind(id);
        if (it != fonts_.cend())
            return lastFontKey_ = it.value();
        lastFontKey_ = LocateFont(db_, font, true, QString());
        fonts_.insert(id, lastFontKey_);
        return lastFontKey_;
    }

    dao::Database& db_;
    DocumentWindow& window_;
    clsfrmMain& doc_;
    SliceTabStrip& tabs_;
    RowWriter nodes_;
    RowWriter links_;
    RowWriter points_;
    QHash<QString, QString> fonts_;
    std::optional<Font> lastFont_;
    QString lastFontKey_;
    int progress_ = -1;
};

// The new file of a replacing write could not be made or put in place.
[[noreturn]] void RaiseWriteError(const ReplacingFile& file, const QString& map)
{
    // The folder the new file goes to: where the map's name is a link, that of the file it leads to.
    const QString folder = QFileInfo(file.target().isEmpty() ? map : file.target()).absolutePath();
    if (QFile::encodeName(QFileInfo(map).fileName()).size() > MaxNameBytes)
        Raise(ErrNo::BadFileName,
              QStringLiteral("Bad file name or number: the name of %1 is longer than the %2 bytes a file name may have.")
                  .arg(map)
                  .arg(MaxNameBytes),
              QStringLiteral("DoSave"));
    if (!QFileInfo(folder).isDir())
        Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(folder), QStringLiteral("DoSave"));
    if (file.error() == QFileDevice::ResourceError)
        Raise(dao::Err::DiskFull, QStringLiteral("The disk is full: %1 could not be written.").arg(map), QStringLiteral("DoSave"));
    Raise(ErrNo::PermissionDenied, QStringLiteral("Permission denied: %1").arg(map), QStringLiteral("DoSave"));
}

// Puts the finished copy in the place of the map: compacted into a second new file when that can
// be done, else the copy as written; on disk, with the map's permissions, renamed over it.
void Replace(ReplacingFile& written, const QString& map)
{
    {
        ReplacingFile compacted(map);
        if (compacted.isOpen()) {
            try {
                dao::CompactDatabase(written.fileName(), compacted.fileName());
                if (compacted.commit())
                    return;
            } catch (...) {
                // Not compacted: the copy as written serves.
            }
        }
    }
    if (!written.commit())
        RaiseWriteError(written, map);
}

// The extracted copies now stand for the bytes the map file just saved holds; the file they were
// read from can go.
void TakeBytesFrom(cAttachments& attachments, const QString& map)
{
    std::shared_ptr<dao::Database> saved;
    QHash<QString, qint64> rows;
    for (const auto& a : attachments) {
        if (!a->Source)
            continue;
        if (!a->Embed || a->Filename != a->Extracted) {
            a->Source.reset();
            a->Unextracted = false;
            continue;
        }
        if (!saved) {
            try {
                saved = dao::OpenDatabase(map, true);
                auto rs = saved->OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, [Key] FROM [Attachments]"));
                for (; !rs->Eof(); rs->MoveNext())
                    rows.insert(rs->Fields("Key").Text(), rs->Fields("RowNumber").Long());
            } catch (...) {
                // The file read before stays open and serves.
                return;
            }
        }
        a->Source = saved;
        a->SourceRow = rows.value(a->Key);
    }
}

// The name for an untitled map, from the save dialog; "" when none was chosen. Replacing the file
// the map was read from with attachments left out loses them: the question for that name says
// so, and names them.
QString ChooseMapFile(const clsfrmMain& doc)
{
    if (doc.PartlyReadFrom.isEmpty())
        return GetMapFile(true);
    const QString chosen = GetMapFile(true, false);
    if (chosen.isEmpty() || !FileExists(chosen))
        return chosen;
    QString loses;
    if (doc.LeftOutOf(chosen))
        loses = QStringLiteral("It is the %1 file this map was read from, and it still holds these attached files, "
                               "which are damaged there and were left out of the map. Replacing it with the map loses "
                               "them:\r\n\r\n'%2'")
                    .arg(sMapWord, doc.LeftOut.join(QStringLiteral("'\r\n'")));
    if (ConfirmReplace(chosen, loses))
        return chosen;
    // No keeps the file: the dialog opens again for another name, as its own question kept it open.
    return ChooseMapFile(doc);
}

bool Save(DocumentWindow& window)
{
    clsfrmMain& doc = window.clsSettings();
    SliceTabStrip& tabs = window.SSTab();
    if (doc.Database().isEmpty()) {
        const QString chosen = ChooseMapFile(doc);
        if (chosen.isEmpty())
            return false;
        doc.setDatabase(chosen);
    }
    const QString map = doc.Database();

    // The new copy: beside the map, held by this save until it is renamed over the map or removed.
    RemoveMapLeftovers(map);
    ReplacingFile written(map);
    if (!written.isOpen())
        RaiseWriteError(written, map);
    QString path = written.fileName();
    std::unique_ptr<dao::Database> db = OpenMapDatabase(path, true);
    if (!db)
        return false;
    // The copy is of no use unless complete: it needs no journal on disk and no flush before
    // its compacted copy is made.
    db->Execute(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    db->Execute(QStringLiteral("PRAGMA synchronous=OFF"));
    window.DoStatus(QStringLiteral("Preparing to save..."));
    {
        dao::Transaction all(*db);
        Writer writer(*db, window);
        writer.Empty();
        writer.SettingsRow();
        const int current = tabs.TheTab();
        for (int i = 0; i < window.CanvasCount(); ++i)
            writer.Slice(i);
        tabs.setTheTab(current);
        writer.Groups();
        writer.Levels();
        writer.Hyperlinks();
        writer.Attachments();
        all.Commit();
        db->Close();
        window.DoStatus(QString());
        window.setProgress(0);

        window.DoStatus(QStringLiteral("Optimizing File..."));
        Replace(written, map);
        TakeBytesFrom(doc.Attachments(), map);
        // The file holds what was left out no more.
        if (doc.LeftOutOf(map)) {
            doc.PartlyReadFrom.clear();
            doc.LeftOut.clear();
        }
        window.setCaption(doc.WindowCaption());
        doc.Dirty = false;
        tabs.setTheTab(current);
    }
    window.AddRecentFile(map);
    window.DoStatus(QString());
    return true;
}

} // namespace

bool DoSave(DocumentWindow& window)
{
    BusyWindow busy(window);
    return PassUp("DoSave", [&] {
        try {
            return Save(window);
        } catch (AppError& e) {
            // A full disk names the map, not the database engine's word for it nor the new copy.
            const QString map = window.clsSettings().Database();
            if (e.Number == dao::Err::DiskFull && !map.isEmpty())
                e.Description = QStringLiteral("The disk is full: %1 could not be written.").arg(map);
            throw;
        }
    });
}
