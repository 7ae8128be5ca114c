#include "mapload.h"

#include "BusyWindow.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "Ui.h"
#include "UndoGroup.h"
#include "WaitCursor.h"
#include "clsfrmMain.h"
#include "dao.h"
#include "dbutils.h"
#include "files.h"
#include "maperrors.h"
#include "mapopen.h"
#include "mapreader.h"
#include "ReplaceFile.h"
#include "tags.h"
#include "vocabulary.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cstdlib>

namespace {

// The values of one Slices row.
struct SliceRow {
    int index = 0;
    QString text;
    OleColor backColor = 0;
    QString picture;
    bool gridLines = false;
    qint64 timeline = 0;
    bool incMissing = false;
    int xZoom = 0;
    int yZoom = 0;
};

// A map from the file's tables into the window, step by step.
class Loader {
public:
    Loader(dao::Database& db, DocumentWindow& window)
        : window_(window), doc_(window.clsSettings()), tabs_(window.SSTab()), reader_(db, window, doc_.Database())
    {
    }

    void ReadLevels()
    {
        window_.DoStatus(QStringLiteral("Loading Levels..."));
        auto rs = Open(QStringLiteral("Levels"));
        doc_.Levels().Clear();
        const dao::Field& row = rs->Fields("RowNumber");
        const dao::Field& level = rs->Fields("Level");
        const dao::Field& selected = rs->Fields("Selected");
        const dao::Field& colour = rs->Fields("Colour");
        for (; !rs->Eof(); rs->MoveNext())
            reader_.InRow("Levels", row.Long(), [&] {
                doc_.Levels().Create(reader_.Text(level), reader_.Bool(selected), reader_.Colour(colour));
            });
    }

    void ReadGroups()
    {
        window_.DoStatus(QStringLiteral("Loading Groups..."));
        auto rs = Open(QStringLiteral("Groups"));
        doc_.Groups().Clear();
        const dao::Field& row = rs->Fields("RowNumber");
        const dao::Field& group = rs->Fields("Group");
        const dao::Field& selected = rs->Fields("Selected");
        for (; !rs->Eof(); rs->MoveNext())
            reader_.InRow("Groups", row.Long(), [&] { doc_.Groups().Create(reader_.Text(group), reader_.Bool(selected)); });
    }

    // False when the resource guard stopped the load. The tabs of the slices read are made
    // whenever the window can be seen (its next paint, a question, the end of the load, also a
    // failed one), all at once, the last current and on screen: a tab strip lays all its tabs
    // out again for each tab made or selected, so a tab made and selected for each slice on its
    // own makes the load grow with the square of the slices.
    bool ReadSlices()
    {
        reader_.beforePaint = [this] { ShowSlices(); };
        try {
            const bool read = ReadSliceRows();
            ShowSlices();
            window_.ClickTab();
            return read;
        } catch (...) {
            try {
                ShowSlices();
            } catch (...) {
                // The load's own error is the one to report.
            }
            throw;
        }
    }

    bool ReadSliceRows()
    {
        auto rs = reader_.db().OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, * FROM [Slices] ORDER BY [Index], rowid"));
        int due = 0;
        for (; !rs->Eof(); ++due) {
            if (!reader_.Guard(false))
                return false;
            const SliceRow slice = ReadSliceRow(*rs, due);
            if (slice.index > 0) {
                window_.LoadCanvas();
                unshown_ << slice.text;
            } else {
                tabs_.setCaption(slice.text);
            }
            CanvasModel& canvas = *window_.AddFlow1(slice.index);
            {
                UndoSuspend quiet(canvas);
                // Nothing of what the canvas showed before stays: not its items, not its tag list.
                canvas.Nodes().Clear();
                canvas.setTag(QString());
                canvas.setDefaultsFrom(Defaults());
                canvas.setBackColor(slice.backColor);
                canvas.setGridLines(slice.gridLines);
                QString tag = canvas.Tag();
                SetTag(tag, QStringLiteral("TM_Align"), QString::number(slice.timeline));
                SetTag(tag, QStringLiteral("Missing"), slice.incMissing ? QStringLiteral("True") : QStringLiteral("False"));
                canvas.setTag(tag);
                canvas.setPicture(reader_.PictureOf(slice.picture));
                if (!LoadSliceContent(reader_, slice.index, canvas, rs->PercentPosition()))
                    return false;
                canvas.setxZoom(slice.xZoom);
                canvas.setyZoom(slice.yZoom);
                rs->MoveNext();
                // The links find their places on their nodes as after a move by the user.
                canvas.SelectAll();
                window_.AddFlow1_AfterMove(slice.index);
                canvas.clearSelection();
                OfferRecoveryFile(canvas, slice.index);
            }
            canvas.ClearUndo();
            // Qt looks through all the events waiting to be delivered for each one posted, and
            // every canvas made and status written posts some: they are delivered every few
            // slices, which paints only what changed (the tabs and views of the slices read
            // wait for the guard's beat, a question or the end).
            if (due % 64 == 63)
                QCoreApplication::sendPostedEvents();
        }
        if (due == 0)
            reader_.Bad(QStringLiteral("The map holds no slice (file '%1', table Slices)").arg(doc_.Database()));
        return true;
    }

    void ReadHyperlinks()
    {
        window_.DoStatus(QStringLiteral("Loading Hyperlinks..."));
        auto rs = Open(QStringLiteral("Hyperlinks"));
        doc_.Hyperlinks().Clear();
        const dao::Field& row = rs->Fields("RowNumber");
        const dao::Field& nodeKey = rs->Fields("NodeKey");
        const dao::Field& filename = rs->Fields("Filename");
        const dao::Field& slice = rs->Fields("Slice");
        const dao::Field& node = rs->Fields("Node");
        for (; !rs->Eof(); rs->MoveNext())
            reader_.InRow("Hyperlinks", row.Long(), [&] {
                QString key = reader_.Text(nodeKey);
                auto h = doc_.Hyperlinks().add(key);
                h->Node = key;
                h->Map = reader_.Text(filename);
                h->Slice = short(reader_.Whole(slice));
                if (h->Map.isEmpty() && h->Slice >= 1 && h->Slice <= tabs_.TabCount())
                    h->SliceKey = tabs_.TabKey(h->Slice - 1);
                h->DestNode = reader_.Text(node);
            });
    }

    void ReadAttachments()
    {
        window_.DoStatus(QStringLiteral("Loading Attachments..."));
        // The bytes are not read with the row: each file is extracted a part at a time.
        auto rs = reader_.db().OpenRecordset(
            QStringLiteral("SELECT rowid AS RowNumber, [Filename], [Embed], [NodeKey] FROM [Attachments] ORDER BY rowid"));
        doc_.Attachments().Clear();
        const dao::Field& row = rs->Fields("RowNumber");
        const dao::Field& filename = rs->Fields("Filename");
        const dao::Field& embed = rs->Fields("Embed");
        const dao::Field& nodeKey = rs->Fields("NodeKey");
        for (; !rs->Eof(); rs->MoveNext())
            reader_.InRow("Attachments", row.Long(), [&] {
                auto a = doc_.Attachments().add();
                a->Filename = reader_.Text(filename);
                a->Embed = reader_.Bool(embed);
                a->Node = reader_.Text(nodeKey);
                if (a->Embed) {
                    if (!source_)
                        source_ = dao::OpenDatabase(doc_.Database(), true);
                    a->Source = source_;
                    a->SourceRow = row.Long();
                    if (!Extract(*a, source_->OpenBlob(QStringLiteral("Attachments"), QStringLiteral("Data"), a->SourceRow, false).get()))
                        doc_.Attachments().Remove(a->Key);
                }
            });
    }

    // The embedded files that could not be extracted, and those that cannot be read, one line each.
    const QStringList& Unextracted() const { return unextracted_; }
    const QStringList& Damaged() const { return damaged_; }
    // The names of the embedded files that cannot be read.
    const QStringList& DamagedNames() const { return damagedNames_; }

private:
    // A canvas given the application's default node looks, from which every slice's canvas takes
    // them: the default-node files are read once for the whole map.
    const CanvasModel& Defaults()
    {
        if (!defaults_) {
            defaults_ = std::make_unique<CanvasModel>();
            window_.LoadDefaults(*defaults_);
        }
        return *defaults_;
    }

    // The tabs of the slices read since the last call, with their captions; the last slice's
    // tab becomes current and its canvas is shown.
    void ShowSlices()
    {
        if (unshown_.isEmpty())
            return;
        tabs_.addTabs(unshown_);
        unshown_.clear();
        tabs_.setTheTab(tabs_.TabCount() - 1);
    }

    // Every row of a table in stored order, with its row number.
    std::unique_ptr<dao::Recordset> Open(const QString& table)
    {
        return reader_.db().OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, * FROM [%1] ORDER BY rowid").arg(table));
    }

    SliceRow ReadSliceRow(dao::Recordset& rs, int due)
    {
        SliceRow s;
        reader_.InRow("Slices", rs.Fields("RowNumber").Long(), [&] {
            const qint64 index = reader_.Whole(rs.Fields("Index"));
            if (index != due)
                reader_.Bad(QStringLiteral("The slices are numbered 0, 1, 2... without a gap: this row holds %1 where %2 is due")
                                .arg(index)
                                .arg(due));
            s.index = int(index);
            s.text = reader_.Text(rs.Fields("Text"));
            s.backColor = reader_.Colour(rs.Fields("BackColor"));
            s.picture = reader_.Text(rs.Fields("Picture"));
            s.gridLines = reader_.Bool(rs.Fields("GridLines"));
            s.timeline = reader_.Whole(rs.Fields("Timeline"));
            s.incMissing = reader_.Bool(rs.Fields("IncMissing"));
            auto zoom = [&](const char* column) {
                const qint64 z = reader_.Whole(rs.Fields(column));
                if (z < 0)
                    reader_.Bad(QStringLiteral("The column %1 holds %2, which is out of range").arg(QLatin1String(column)).arg(z));
                return int(z);
            };
            s.xZoom = zoom("xZoom");
            s.yZoom = zoom("yZoom");
        });
        return s;
    }

    // A recovery file beside the map (its path, the slice number and ".qmr") offers its content
    // in place of the slice's.
    void OfferRecoveryFile(CanvasModel& canvas, int index)
    {
        const QString recovery = doc_.Database() + QString::number(index) + QStringLiteral(".qmr");
        if (!FileExists(recovery))
            return;
        // The slice is on screen while the question is asked.
        ShowSlices();
        window_.ClickTab();
        if (Ui::get().MsgBox(QStringLiteral("Does this look right?"), MsgBoxStyle::YesNo, sTitle) == MsgBoxResult::No) {
            canvas.Nodes().Clear();
            canvas.LoadFile(recovery);
        }
    }

    // The attachment's file becomes its extracted copy. A copy that cannot be made is noted and
    // the load goes on: the attachment keeps its bytes in the map file for the next save. A value
    // that cannot be read through (a damaged map file) is noted apart and gives false: no save can
    // keep it.
    bool Extract(cAttachment& a, dao::Blob* data)
    {
        const QString name = CopyName(a.Filename);
        QString copy;
        try {
            copy = ExtractedCopyPath(name);
            WriteFileFromBlob(copy, data);
            NoteExtractedFile(copy);
        } catch (...) {
            AppError why = CurrentError();
            if (why.Number != dao::Err::Damaged) {
                try {
                    ReadBlobThrough(data);
                } catch (...) {
                    why = CurrentError();
                }
            }
            if (why.Number == dao::Err::Damaged) {
                damaged_ << QStringLiteral("'%1': %2").arg(name, why.Description);
                damagedNames_ << name;
                return false;
            }
            unextracted_ << QStringLiteral("'%1': %2").arg(name, why.Description);
            a.Unextracted = true;
        }
        a.Filename = copy.isEmpty() ? a.Filename : copy;
        a.Extracted = a.Filename;
        return true;
    }

    // The stored name without any folder part (of either separator) and "..", cut to the length
    // a file name may have, keeping its extension.
    static QString CopyName(const QString& stored)
    {
        QString name = stored.mid(std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\'))) + 1);
        name.remove(QStringLiteral(".."));
        if (name.isEmpty() || name == QLatin1String("."))
            name = QStringLiteral("attachment");
        return FitFileName(name);
    }

    // A folder of its own in the private temporary folder for each embedded file, so that two
    // attachments of one name never share a file.
    static QString ExtractedCopyPath(const QString& name)
    {
        const QString temp = TempPath();
        QByteArray folder = QFile::encodeName(temp + QStringLiteral("attachment-XXXXXX"));
        if (!::mkdtemp(folder.data()))
            RaiseSystemError(errno, QFile::decodeName(folder), false);
        return QFile::decodeName(folder) + QLatin1Char('/') + name;
    }

    DocumentWindow& window_;
    clsfrmMain& doc_;
    SliceTabStrip& tabs_;
    MapReader reader_;
    std::unique_ptr<CanvasModel> defaults_;
    QStringList unshown_; // the captions of the slices read whose tabs are not made yet
    QStringList unextracted_;
    QStringList damaged_;
    QStringList damagedNames_;
    // The map file, open for as long as an attachment takes its bytes from there.
    std::shared_ptr<dao::Database> source_;
};

// Removes every canvas but the first, the last first, and every tab but the first.
void KeepFirstCanvas(DocumentWindow& window)
{
    while (window.CanvasCount() > 1)
        window.UnloadLastCanvas();
    window.SSTab().setTabCount(1);
}

// Raises NotAMapOrCanvas, naming the file, unless it reads as a canvas file.
void CheckCanvasFile(const QString& path)
{
    CanvasModel check;
    try {
        check.LoadFile(path);
    } catch (const AppError& e) {
        Raise(MapErr::NotAMapOrCanvas,
              QStringLiteral("'%1' is neither a %2 file nor a %3 file: %4").arg(path, sMapWord, sFlatWord, e.Description),
              QStringLiteral("CheckCanvasFile"));
    }
}

// A file that is no database: read as a canvas file into the first canvas of an untitled window.
// What the window showed goes, hyperlinks and attachments of its nodes included.
void LoadCanvasFile(DocumentWindow& window, const QString& path)
{
    CheckCanvasFile(path);
    KeepFirstCanvas(window);
    clsfrmMain& doc = window.clsSettings();
    doc.setDatabase(QString());
    doc.PartlyReadFrom.clear();
    doc.LeftOut.clear();
    doc.Hyperlinks().Clear();
    doc.Attachments().Clear();
    CanvasModel& canvas = *window.AddFlow1(0);
    {
        UndoSuspend quiet(canvas);
        canvas.Nodes().Clear();
        canvas.setTag(QString());
        canvas.LoadFile(path);
    }
    canvas.ClearUndo();
}

// The resource guard stopped the load: say so and leave the half-read map untitled.
void StopAtGuard(DocumentWindow& window)
{
    Ui::get().MsgBox(sMemoryText, MsgBoxStyle::OKOnly, sTitle);
    window.DoResize();
    window.DoStatus(QString());
    window.setProgress(0);
    window.DrawMenuBar();
    window.clsSettings().setDatabase(QString());
}

bool Load(DocumentWindow& window)
{
    clsfrmMain& doc = window.clsSettings();
    QString path = doc.Database();
    std::unique_ptr<dao::Database> db = OpenMapDatabase(path, false);
    if (!db) {
        if (path.isEmpty())
            return false;
        LoadCanvasFile(window, path);
        return false;
    }
    {
        WaitCursor wait;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        doc.setDatabase(db->Name());
        KeepFirstCanvas(window);
        window.setMenuChecked(QStringLiteral("mnuViewSnapGrid"), false);

        Loader loader(*db, window);
        loader.ReadLevels();
        loader.ReadGroups();
        if (!loader.ReadSlices()) {
            db->Close();
            StopAtGuard(window);
            return false;
        }
        loader.ReadHyperlinks();
        loader.ReadAttachments();
        db->Close();

        window.LoadCombos();
        window.DoResize();
        window.DoStatus(QString());
        window.setProgress(0);
        window.SSTab().setTheTab(0);
        const QString opened = doc.Database();
        // A map read without attachments it holds must never be saved over the file that still
        // has them: as after a load stopped part of the way, the window is untitled, so that Save
        // asks for a name.
        if (!loader.Damaged().isEmpty())
            doc.setDatabase(QString());
        doc.PartlyReadFrom = loader.Damaged().isEmpty() ? QString() : opened;
        doc.LeftOut = loader.DamagedNames();
        window.setCaption(doc.WindowCaption());
        // The re-anchoring of the links marked the map changed: it is as the file holds it.
        doc.Dirty = false;
        window.AddRecentFile(opened);
        QStringList told;
        if (!loader.Unextracted().isEmpty())
            told << QStringLiteral("These attached files could not be extracted; they stay in the %1 file and are "
                                   "saved with it:\r\n\r\n")
                            .arg(sMapWord)
                        + loader.Unextracted().join(QStringLiteral("\r\n"));
        if (!loader.Damaged().isEmpty())
            told << QStringLiteral("These attached files are damaged in the %1 file and cannot be read. They are left out "
                                   "of the map, which is now untitled: Save asks for a new name, and '%2' keeps them as "
                                   "they are:\r\n\r\n")
                            .arg(sMapWord, opened)
                        + loader.Damaged().join(QStringLiteral("\r\n"));
        if (!told.isEmpty())
            Ui::get().MsgBox(told.join(QStringLiteral("\r\n\r\n")), MsgBoxStyle::Exclamation, sTitle);
    }
    window.Refresh();
    window.DrawMenuBar();
    return true;
}

} // namespace

bool DoLoad(DocumentWindow& window)
{
    BusyWindow busy(window);
    try {
        return Load(window);
    } catch (...) {
        AppError e = CurrentError();
        // The box names the file, whatever part of the reading failed.
        const QString path = window.clsSettings().Database();
        if (!path.isEmpty() && !e.Description.contains(path))
            e.Description += QStringLiteral(" (file '%1')").arg(path);
        // The half-read map must never be saved over its file.
        window.clsSettings().setDatabase(QString());
        try {
            window.DoStatus(QString());
            window.setProgress(0);
            window.DrawMenuBar();
        } catch (...) {
            // The load's own error is the one to report.
        }
        e.Source += QStringLiteral("\r\nDoLoad");
        throw e;
    }
}

void CheckMapOrCanvasFile(const QString& path)
{
    QString name = path;
    if (std::unique_ptr<dao::Database> db = OpenMapDatabase(name, false)) {
        db->Close();
        return;
    }
    CheckCanvasFile(path);
}
