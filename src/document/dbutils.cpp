#include "dbutils.h"

#include "AppError.h"
#include "ReplaceFile.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

[[noreturn]] void RaiseFileError(QFileDevice::FileError error, const QString& path, const QString& why)
{
    if (error == QFileDevice::OpenError && !QFileInfo::exists(path) && QFileInfo(path).dir().exists())
        Raise(ErrNo::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!QFileInfo(path).dir().exists())
        Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(path));
    // Refused writes (a full disk, a failing device) are no matter of permissions.
    if (error == QFileDevice::WriteError || error == QFileDevice::ResourceError || error == QFileDevice::RenameError)
        Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, why));
    Raise(ErrNo::PermissionDenied, QStringLiteral("Permission denied: %1 (%2)").arg(path, why));
}

}

void AddField(dao::Database& db, const QString& table, const QString& field, int type, int size)
{
    PassUp("AddField", [&] {
        dao::TableDef& def = db.TableDefs().Item(table);
        if (!FieldExists(def, field))
            def.Fields().Append(def.CreateField(field, type, size));
    });
}

bool TableExistsDB(dao::Database& db, const QString& table)
{
    return PassUp("TableExistsDB", [&] {
        for (dao::TableDef* def : db.TableDefs())
            if (def->Name().toUpper() == table.toUpper())
                return true;
        return false;
    });
}

bool RsIsEmpty(dao::Recordset* rs)
{
    return PassUp("RsIsEmpty", [&] { return !rs || (rs->Bof() && rs->Eof()); });
}

namespace {
void WriteWhole(const QString& path, const QByteArray& bytes)
{
    QFileDevice::FileError error = QFileDevice::NoError;
    if (!WriteReplacing(path, bytes, &error))
        RaiseFileError(error, path, QStringLiteral("the file could not be written"));
}

QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        RaiseFileError(f.error(), path, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        RaiseFileError(f.error(), path, f.errorString());
    return bytes;
}
}

void ReadFileIntoField(const QString& path, dao::Field& field)
{
    PassUp("ReadFileIntoField", [&] { field.AppendChunk(ReadWhole(path)); });
}

void WriteFileFromField(const QString& path, dao::Field& field)
{
    PassUp("WriteFileFromField", [&] { WriteWhole(path, field.GetChunk(0, field.FieldSize())); });
}

void CopyFileBytes(const QString& source, const QString& target)
{
    PassUp("CopyFileBytes", [&] { WriteWhole(target, ReadWhole(source)); });
}

void CompactDb(const QString& path)
{
    WaitCursor wait;
    try {
        // Compact the file itself where the path is a link, and keep the link.
        const QFileInfo info(path);
        const QString map = info.canonicalFilePath();
        if (map.isEmpty())
            return;
        // The copy is written by name into a new file beside the map that this process holds
        // until it has replaced the map, so a killed compaction leaves a stale file the next write
        // or opening removes.
        ReplacingFile copy(map);
        if (!copy.isOpen())
            return;
        dao::CompactDatabase(map, copy.fileName());
        copy.commit();
    } catch (...) {
        // The map is untouched and sound; only the compaction is lost.
    }
}
