#include "DBEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.DBEngine";

// Always an absolute path: SQLite never takes it for a URI, and Name reports the full path.
QString FullPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

std::unique_ptr<Database> Open(const QString& full, int flags)
{
    sqlite3* db = nullptr;
    // A connection is used by one thread only: it needs no lock of its own.
    const int rc = sqlite3_open_v2(QFile::encodeName(full).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        if (!QFileInfo::exists(full))
            detail::RaiseError(Err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(full), kSource);
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': %2").arg(full, message), kSource);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Opening reads nothing: read the header now, so a file that is no database fails here.
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (check != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        if ((code & 0xFF) == SQLITE_NOTADB)
            detail::RaiseError(Err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(full), kSource);
        if ((code & 0xFF) == SQLITE_CORRUPT)
            detail::RaiseError(Err::Damaged, QStringLiteral("The database '%1' is damaged: %2").arg(full, message), kSource);
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': %2").arg(full, message), kSource);
    }
    return std::make_unique<Database>(std::make_shared<detail::Connection>(db, full));
}
}

std::unique_ptr<Database> OpenDatabase(const QString& path) { return OpenDatabase(path, false); }

std::unique_ptr<Database> OpenDatabase(const QString& path, bool readOnly)
{
    const QString full = FullPath(path);
    const QFileInfo info(full);
    if (path.isEmpty() || !info.exists())
        detail::RaiseError(Err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(full), kSource);
    if (info.isDir())
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': it is a folder.").arg(full), kSource);
    // SQLite takes an empty file for an empty database; as a map it is nothing. Nor is anything
    // but a regular file: a named pipe would hold the open for ever, a device never end.
    if (!info.isFile() || info.size() == 0)
        detail::RaiseError(Err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(full), kSource);
    return Open(full, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

std::unique_ptr<Database> CreateDatabase(const QString& path, const QString&, int)
{
    const QString full = FullPath(path);
    if (path.isEmpty() || QFileInfo::exists(full))
        detail::RaiseError(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(full), kSource);
    std::unique_ptr<Database> db = Open(full, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // Writes the header, so the new file is a database from the start.
        db->Execute(QStringLiteral("PRAGMA user_version = 0"));
    } catch (...) {
        db->Close();
        QFile::remove(full);
        throw;
    }
    return db;
}

void CompactDatabase(const QString& source, const QString& destination, const QString&, int)
{
    const QString target = FullPath(destination);
    const QFileInfo info(target);
    if (destination.isEmpty() || (info.exists() && (info.isDir() || info.size() > 0)))
        detail::RaiseError(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(target), kSource);
    std::unique_ptr<Database> db = OpenDatabase(source);
    try {
        db->Execute(QStringLiteral("VACUUM INTO ?"), {target});
        db->Close();
        if (!FlushToDisk(target))
            detail::RaiseError(Err::DiskError, QStringLiteral("Could not write '%1' to disk.").arg(target), kSource);
    } catch (...) {
        db->Close();
        // With the copy goes the journal SQLite keeps beside it when it could not finish rolling
        // the copy back.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}

bool FlushToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace dao
