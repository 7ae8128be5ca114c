/*
 * Builds and reads template databases through the dao layer. WriteTemplateDB is the shared
 * builder. It creates the Template table with long-binary MAP and IMAGE fields in a scratch
 * folder, runs an optional fill and closes the database. Only then does it compact the scratch
 * database into a replacing file that commits over the path. CreateTemplateDB writes no rows, and
 * CreateTemplate adds one row from two files. ReadTemplateBlob copies a field of the first row
 * out, and TestTemplateFile probes flat templates by loading them into a throwaway canvas.
 */
#include "templatefiles.h"

#include "AppError.h"
#include "AppFolder.h"
#include "CanvasModel.h"
#include "ReplaceFile.h"
#include "dao.h"
#include "dbutils.h"
#include "files.h"
#include "vocabulary.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {
const QString TemplateTable = QStringLiteral("Template");

// Builds a template database with its one table in a private folder of its own, lets fill add
// to it, and puts a compacted copy in place of path only once it is complete.
void WriteTemplateDB(const QString& path, const std::function<void(dao::Database&)>& fill)
{
    // QTemporaryDir fills in XXXXXX with unique characters and removes the folder and the scratch
    // file when work goes out of scope.
    QTemporaryDir work(TempPath() + QStringLiteral("template-XXXXXX"));
    if (!work.isValid())
        Raise(ErrNo::PathFileAccess, QStringLiteral("Could not make a work folder for the template: %1").arg(work.errorString()));
    const QString scratch = work.filePath(QStringLiteral("Template.db"));
    {
        std::unique_ptr<dao::Database> db = dao::CreateDatabase(scratch, QLatin1String(dao::dbLangGeneral));
        std::unique_ptr<dao::TableDef> def = db->CreateTableDef(TemplateTable);
        def->Fields().Append(def->CreateField(QStringLiteral("MAP"), dao::dbLongBinary));
        def->Fields().Append(def->CreateField(QStringLiteral("IMAGE"), dao::dbLongBinary));
        db->TableDefs().Append(std::move(def));
        if (fill)
            fill(*db);
        db->Close();
    }
    ReplacingFile target(path);
    if (target.isOpen())
        dao::CompactDatabase(scratch, target.fileName());
    // A failure to open or to commit is reported by folder: a path whose folder does not exist
    // gives PathNotFound, and any other gives PermissionDenied.
    if (!target.isOpen() || !target.commit()) {
        if (!QFileInfo(path).absoluteDir().exists())
            Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(path));
        Raise(ErrNo::PermissionDenied, QStringLiteral("Permission denied: %1").arg(path));
    }
}
}

void CreateTemplateDB(QString& path)
{
    PassUp("CreateTemplateDB", [&] {
        // path is in and out: an empty one is replaced and the caller sees the default.
        if (path.isEmpty())
            path = AddBackslash(AppPath(), QStringLiteral("/")) + QLatin1String(DefaultTemplateDBName);
        WriteTemplateDB(path, nullptr);
    });
}

void CreateTemplate(const QString& canvasFile, const QString& iconFile, const QString& templateFile)
{
    PassUp("CreateTemplate", [&] {
        WriteTemplateDB(templateFile, [&](dao::Database& db) {
            // The new table is empty, so AddNew makes its first and only row.
            std::unique_ptr<dao::Recordset> rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Template]"));
            rs->AddNew();
            ReadFileIntoField(canvasFile, rs->Fields(u"MAP"));
            ReadFileIntoField(iconFile, rs->Fields(u"IMAGE"));
            rs->Update();
            rs->Close();
        });
    });
}

void ReadTemplateBlob(const QString& templateFile, const QString& field, const QString& target)
{
    PassUp("ReadTemplateBlob", [&] {
        // The database is opened read-only, and the field is read from the recordset's current
        // row, the first.
        std::unique_ptr<dao::Database> db = dao::OpenDatabase(templateFile, true);
        std::unique_ptr<dao::Recordset> rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Template]"));
        WriteFileFromField(target, rs->Fields(field));
        rs->Close();
        db->Close();
    });
}

bool TestTemplateFile(const QString& path)
{
    try {
        // A canvas of its own for each probe: nothing of one file reaches another or any map.
        CanvasModel probe;
        probe.LoadFile(path);
        return true;
    } catch (...) {
        return false;
    }
}

bool HasTemplateExtension(const QString& name)
{
    // Without the emptiness check, any name ending in "." would count as a template.
    return !sTemplateExt.isEmpty() && name.endsWith(QLatin1Char('.') + sTemplateExt, Qt::CaseInsensitive);
}
