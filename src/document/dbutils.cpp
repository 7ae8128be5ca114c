#include "dbutils.h"

#include "AppError.h"
#include "CanvasFile.h"
#include "RegularFile.h"
#include "ReplaceFile.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
// True when the file system of path can make no more files, which the system tells as it tells a
// full disk.
bool NoFilesLeft(const QString& path)
{
    struct statvfs fs {};
    return ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) == 0 && fs.f_files > 0
        && fs.f_favail == 0;
}
}

void RaiseSystemError(int error, const QString& path, bool reading)
{
    if (error == ENOENT || error == ENOTDIR) {
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(path));
        if (reading)
            Raise(ErrNo::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    }
    const QString why = QString::fromLocal8Bit(std::strerror(error));
    if (error == EACCES || error == EPERM)
        Raise(ErrNo::PermissionDenied, QStringLiteral("Permission denied: %1 (%2)").arg(path, why));
    if (error == ENOSPC && NoFilesLeft(path))
        Raise(ErrNo::PathFileAccess,
              QStringLiteral("Path/File access error: %1 (no more files can be made there: the file system holds as "
                             "many as it can)")
                  .arg(path));
    if (error == ENOSPC)
        Raise(dao::Err::DiskFull, QStringLiteral("The disk is full: %1 could not be written.").arg(path));
    Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, why));
}

namespace {
constexpr qint64 PartBytes = 1 << 20;

// Writes n bytes to the descriptor of path; a write the system refuses raises with its cause.
void WriteAll(int fd, const char* bytes, qint64 n, const QString& path)
{
    if (!WriteFully(fd, bytes, n))
        RaiseSystemError(errno, path, false);
}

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

}

namespace {
// Makes the bytes read the whole content of target, written beside it and renamed over it once
// read has given them all and done has found nothing wrong.
template <class Read, class Done>
void ReplaceWithParts(const QString& target, qint64 length, Read read, Done done)
{
    ReplacingFile copy(target);
    const auto failed = [&] { RaiseFileError(copy.error(), target, QStringLiteral("the file could not be written")); };
    if (!copy.isOpen())
        failed();
    MoveParts(length, read, [&](const char* bytes, int n, qint64) {
        if (!copy.write(QByteArray::fromRawData(bytes, n)))
            failed();
    });
    done();
    if (!copy.commit())
        failed();
}
}

void CopyFileBytes(const QString& source, const QString& target)
{
    PassUp("CopyFileBytes", [&] {
        RegularFileReader in(source, std::numeric_limits<qint64>::max(), QStringLiteral("CopyFileBytes"));
        ReplaceWithParts(
            target, in.size(), [&](char* into, int n, qint64) { in.readExactly(into, n); }, [&] { in.checkUnchanged(); });
    });
}

void CopyBlobToFile(dao::Blob* from, const QString& target)
{
    PassUp("CopyBlobToFile", [&] {
        ReplaceWithParts(
            target, from ? from->Size() : 0, [&](char* into, int n, qint64 at) { from->Read(into, n, at); }, [] {});
    });
}

void ReadFileIntoBlob(const QString& path, const MakeBlob& make)
{
    PassUp("ReadFileIntoBlob", [&] {
        RegularFileReader f(path, MaxValueBytes, QStringLiteral("ReadFileIntoBlob"));
        const qint64 length = f.size();
        std::unique_ptr<dao::Blob> blob = make(length);
        MoveParts(
            length, [&](char* into, int n, qint64) { f.readExactly(into, n); },
            [&](const char* bytes, int n, qint64 at) { blob->Write(bytes, n, at); });
        f.checkUnchanged();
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

void ReadBlobThrough(dao::Blob* from)
{
    PassUp("ReadBlobThrough", [&] {
        MoveParts(
            from ? from->Size() : 0, [&](char* into, int n, qint64 at) { from->Read(into, n, at); },
            [](const char*, int, qint64) {});
    });
}

namespace {
// Opens path to be written (flags: O_EXCL for a new file, O_TRUNC for one written in place) and
// lets fill write it; a file that cannot be made or filled says why and is removed.
template <class Fill>
void FillFile(const QString& path, int flags, Fill fill)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0)
        RaiseSystemError(errno, path, false);
    try {
        fill(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(native.constData());
        throw;
    }
    ::close(fd);
}
}

void WriteFileFromBlob(const QString& path, dao::Blob* from)
{
    PassUp("WriteFileFromBlob", [&] {
        // Made here and now, or not at all.
        FillFile(path, O_EXCL, [&](int fd) {
            MoveParts(
                from ? from->Size() : 0, [&](char* into, int n, qint64 at) { from->Read(into, n, at); },
                [&](const char* bytes, int n, qint64) { WriteAll(fd, bytes, n, path); });
        });
    });
}

void WriteFileInPlace(const QString& path, const QByteArray& bytes)
{
    PassUp("WriteFileInPlace",
           [&] { FillFile(path, O_TRUNC, [&](int fd) { WriteAll(fd, bytes.constData(), bytes.size(), path); }); });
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
