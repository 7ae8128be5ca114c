#include "dbutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include "ReplaceFile.h"
#include <QTemporaryFile>

#include <cstdio>

namespace {

// The wait cursor for a scope, when there is a screen to show it on.
class WaitCursor {
public:
    WaitCursor() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (on_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool on_;
};

[[noreturn]] void RaiseFileError(QFileDevice::FileError error, const QString& path, const QString& why)
{
    if (error == QFileDevice::OpenError && !QFileInfo::exists(path) && QFileInfo(path).dir().exists())
        Raise(ErrNo::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!QFileInfo(path).dir().exists())
        Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(path));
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

void ReadFileIntoField(const QString& path, dao::Field& field)
{
    PassUp("ReadFileIntoField", [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            RaiseFileError(f.error(), path, f.errorString());
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            RaiseFileError(f.error(), path, f.errorString());
        field.AppendChunk(bytes);
    });
}

void WriteFileFromField(const QString& path, dao::Field& field)
{
    PassUp("WriteFileFromField", [&] {
        const QByteArray bytes = field.GetChunk(0, field.FieldSize());
        QFileDevice::FileError error = QFileDevice::NoError;
        if (!WriteReplacing(path, bytes, &error))
            RaiseFileError(error, path, QStringLiteral("the file could not be written"));
    });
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
        const QString folder = QFileInfo(map).absolutePath();
        QTemporaryFile copy(folder + QStringLiteral("/.") + QFileInfo(map).fileName() + QStringLiteral(".compact-XXXXXX"));
        if (!copy.open())
            return;
        copy.close();
        dao::CompactDatabase(map, copy.fileName());
        QFile::setPermissions(copy.fileName(), QFile::permissions(map));
        if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(map).constData()) != 0)
            return;
        copy.setAutoRemove(false);
        dao::FlushToDisk(folder);
    } catch (...) {
        // The map is untouched and sound; only the compaction is lost.
    }
}
