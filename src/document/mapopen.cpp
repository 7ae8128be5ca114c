#include "mapopen.h"

#include "AppError.h"
#include "RegularFile.h"
#include "ReplaceFile.h"
#include "Ui.h"
#include "blankmap.h"
#include "commondialogs.h"
#include "dao.h"
#include "dbutils.h"
#include "files.h"
#include "maperrors.h"
#include "mapschema.h"
#include "vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString sLastPath;

// Makes path a copy of the blank map. A file that holds something is replaced only by a
// complete copy (written beside it and renamed over it); a missing or empty one is written in
// place, as a save's own new file is.
void CopyBlankMap(const QString& path)
{
    // The blank map holds empty tables: far less than the bound.
    const QByteArray bytes = ReadRegularFile(BlankMapPath(), qint64(64) << 20, QStringLiteral("CopyBlankMap"));
    QFileDevice::FileError error = QFileDevice::NoError;
    if (QFileInfo(path).size() > 0) {
        if (!WriteReplacing(path, bytes, &error))
            Raise(ErrNo::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
        return;
    }
    WriteFileInPlace(path, bytes);
}

} // namespace

void RemoveMapLeftovers(const QString& path)
{
    RemoveStaleLeftovers(path);
    // A compaction killed half-way also leaves the journal SQLite kept beside its new file.
    const QFileInfo info(QFileInfo(path).isSymLink() ? QFileInfo(path).canonicalFilePath() : path);
    const QString prefix = ReplacingFilePrefix(path);
    const QString suffix = QStringLiteral("-journal");
    const QDir folder(info.absolutePath());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix) && name.endsWith(suffix) && !QFileInfo::exists(folder.filePath(name.chopped(suffix.size()))))
            QFile::remove(folder.filePath(name));
}

namespace {

// Refuses, before anything is written, a database that is not a map or is a newer one.
void CheckStamps(dao::Database& db)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT application_id AS a, user_version AS v FROM "
                                              "pragma_application_id, pragma_user_version"));
    const qint64 id = rs->Fields("a").Long();
    const qint64 version = rs->Fields("v").Long();
    rs->Close();
    if (id != MapApplicationId)
        Raise(MapErr::NotAMapDatabase,
              QStringLiteral("'%1' is not a %2 file: it is a database of another program.").arg(db.Name(), sMapWord),
              QStringLiteral("OpenMapDatabase"));
    if (version > MapFormatVersion)
        Raise(MapErr::NewerVersion,
              QStringLiteral("'%1' was made by a newer version of %2 and cannot be opened here.").arg(db.Name(), sTitle),
              QStringLiteral("OpenMapDatabase"));
}

// Raises Damaged, naming the file and what it lacks.
[[noreturn]] void RaiseDamaged(dao::Database& db, const QString& lack)
{
    Raise(dao::Err::Damaged, QStringLiteral("'%1' is a damaged %2 file: %3").arg(db.Name(), sMapWord, lack),
          QStringLiteral("OpenMapDatabase"));
}

// The table of the map by name; a map without it is refused as damaged.
dao::TableDef& MapTableDef(dao::Database& db, const QString& name)
{
    dao::TableDef* def = db.TableDefs().Find(name);
    if (!def)
        RaiseDamaged(db, QStringLiteral("it has no table %1.").arg(name));
    return *def;
}

// Refuses a map that lacks a table or column of the layout (once the upgrade has added what
// older files lack), before any of it is read.
void CheckTables(dao::Database& db)
{
    for (const MapTable& table : MapTables()) {
        dao::TableDef& def = MapTableDef(db, table.name);
        for (const QString& column : table.columns)
            if (!FieldExists(def, column))
                RaiseDamaged(db, QStringLiteral("its table %1 has no column %2.").arg(table.name, column));
    }
}

// Adds the columns that files made before them lack. All of it is one step: a file is never
// left with a new column whose values were not yet filled in.
void UpgradeSchema(dao::Database& db)
{
    const bool alignment = !FieldExists(MapTableDef(db, QStringLiteral("Nodes")), QStringLiteral("Alignment"));
    const bool zoom = !FieldExists(MapTableDef(db, QStringLiteral("Slices")), QStringLiteral("xZoom"));
    if (!alignment && !zoom)
        return;
    dao::Transaction tx(db);
    if (alignment) {
        AddField(db, QStringLiteral("Nodes"), QStringLiteral("Alignment"), dao::dbLong);
        db.Execute(QStringLiteral("UPDATE [Nodes] SET [Alignment]=7"), dao::dbFailOnError);
    }
    if (zoom) {
        AddField(db, QStringLiteral("Slices"), QStringLiteral("xZoom"), dao::dbLong);
        AddField(db, QStringLiteral("Slices"), QStringLiteral("yZoom"), dao::dbLong);
        db.Execute(QStringLiteral("UPDATE [Slices] SET [xZoom]=0 WHERE [xZoom] IS NULL"), dao::dbFailOnError);
        db.Execute(QStringLiteral("UPDATE [Slices] SET [yZoom]=0 WHERE [yZoom] IS NULL"), dao::dbFailOnError);
    }
    tx.Commit();
}

} // namespace

QString LastPath() { return sLastPath; }

QString GetMapFile(bool save, bool askToReplace)
{
    return PassUp("GetMapFile", [&] {
        if (sLastPath.isEmpty())
            sLastPath = GetMyDocuments();
        const QString filter = sMapWord + QStringLiteral(" Files|*.") + sMapExt + QStringLiteral("|All Files|*.*");
        int filterIndex = 0;
        const QString chosen =
            save ? ShowSaveFileDialog(filter, sMapExt, sLastPath,
                                      FileDialogFlags::Explorer | FileDialogFlags::PathMustExist
                                          | FileDialogFlags::HideReadOnly
                                          | (askToReplace ? FileDialogFlags::OverwritePrompt : 0),
                                      nullptr, filterIndex)
                 : ShowOpenFileDialog(filter, sMapExt, sLastPath,
                                      FileDialogFlags::Explorer | FileDialogFlags::FileMustExist
                                          | FileDialogFlags::HideReadOnly,
                                      nullptr, filterIndex);
        if (!chosen.isEmpty())
            sLastPath = chosen.chopped(GetFileTitle(chosen, true).size());
        return chosen;
    });
}

std::unique_ptr<dao::Database> OpenMapDatabase(QString& path, bool bNew)
{
    if (path.isEmpty())
        path = GetMapFile(bNew);
    if (path.isEmpty())
        return nullptr;
    RemoveMapLeftovers(path);
    if (bNew)
        CopyBlankMap(path);
    std::unique_ptr<dao::Database> db;
    try {
        db = dao::OpenDatabase(path);
    } catch (const AppError& e) {
        if (e.Number == dao::Err::NotADatabase)
            return nullptr;
        throw;
    }
    CheckStamps(*db);
    UpgradeSchema(*db);
    if (!bNew)
        CheckTables(*db);
    return db;
}
