#include "dbutils.h"

#include "AppError.h"
#include "CanvasFile.h"
#include "RegularFile.h"
#include "ReplaceFile.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

[[noreturn]] void RaiseFileError(QFileDevice::FileError error, const QString& path, const QString& why)
{
    if (error == QFileDevice::OpenError && !QFileInfo::exists(path) && QFileInfo(path).dir().exists())
        Raise(ErrNo::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!QFileInfo(path).dir().exists())
        Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(path));
    // Refused reads and writes (a full disk, a failing device) are no matter of permissions.
    if (error == QFileDevice::ReadError || error == QFileDevice::WriteError || error == QFileDevice::ResourceError
        || error == QFileDevice::RenameError)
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
}

void ReadFileIntoField(const QString& path, dao::Field& field)
{
    PassUp("ReadFileIntoField", [&] {
        // The largest file read whole into a field is a canvas file.
        field.AppendChunk(ReadRegularFile(path, CanvasFile::MaxBytes, QStringLiteral("ReadFileIntoField")));
    });
}

void WriteFileFromField(const QString& path, dao::Field& field)
{
    PassUp("WriteFileFromField", [&] { WriteWhole(path, field.GetChunk(0, field.FieldSize())); });
}

namespace {
constexpr qint64 PartBytes = 1 << 20;

// Moves length bytes a part at a time: read fills a part from an offset, write takes it there.
template <class Read, class Write>
void MoveParts(qint64 length, Read read, Write write)
{
    QByteArray part(int(std::min(length, PartBytes)), Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const int n = int(std::min(PartBytes, length - done));
        read(part.data(), n, done);
        write(part.constData(), n, done);
        done += n;
    }
}

// Opens the file to be read a part at a time.
void OpenToRead(QFile& f)
{
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        RaiseFileError(f.error(), f.fileName(), f.errorString());
}

// The next n bytes of the file; a file that became shorter meanwhile raises.
void ReadPart(QFile& f, char* into, int n)
{
    if (f.read(into, n) != n)
        RaiseFileError(QFileDevice::ReadError, f.fileName(),
                       f.error() != QFileDevice::NoError ? f.errorString() : QStringLiteral("the file became shorter"));
}
}

void CopyFileBytes(const QString& source, const QString& target)
{
    PassUp("CopyFileBytes", [&] {
        // Any size: the bytes go through a part at a time.
        RegularFileReader in(source, std::numeric_limits<qint64>::max(), QStringLiteral("CopyFileBytes"));
        ReplacingFile copy(target);
        const auto failed = [&] { RaiseFileError(copy.error(), target, QStringLiteral("the file could not be written")); };
        if (!copy.isOpen())
            failed();
        MoveParts(
            in.size(),
            [&](char* into, int n, qint64) {
                if (in.read(into, n) != n)
                    RaiseFileError(QFileDevice::ReadError, source, QStringLiteral("the file became shorter"));
            },
            [&](const char* bytes, int n, qint64) {
                if (!copy.write(QByteArray::fromRawData(bytes, n)))
                    failed();
            });
        if (!copy.commit())
            failed();
    });
}

void ReadFileIntoBlob(const QString& path, const MakeBlob& make)
{
    PassUp("ReadFileIntoBlob", [&] {
        QFile f(path);
        OpenToRead(f);
        const qint64 length = f.size();
        std::unique_ptr<dao::Blob> blob = make(length);
        MoveParts(
            length, [&](char* into, int n, qint64) { ReadPart(f, into, n); },
            [&](const char* bytes, int n, qint64 at) { blob->Write(bytes, n, at); });
    });
}

void CopyBlob(dao::Blob* from, const MakeBlob& make)
{
    PassUp("CopyBlob", [&] {
        const qint64 length = from ? from->Size() : 0;
        std::unique_ptr<dao::Blob> to = make(length);
        MoveParts(
            length, [&](char* into, int n, qint64 at) { from->Read(into, n, at); },
            [&](const char* bytes, int n, qint64 at) { to->Write(bytes, n, at); });
    });
}

void WriteFileFromBlob(const QString& path, dao::Blob* from)
{
    PassUp("WriteFileFromBlob", [&] {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            RaiseFileError(f.error(), path, f.errorString());
        try {
            MoveParts(
                from ? from->Size() : 0, [&](char* into, int n, qint64 at) { from->Read(into, n, at); },
                [&](const char* bytes, int n, qint64) {
                    if (f.write(bytes, n) != n)
                        RaiseFileError(f.error(), path, f.errorString());
                });
        } catch (...) {
            f.remove();
            throw;
        }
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
