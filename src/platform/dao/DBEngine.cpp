#include "DBEngine.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {

namespace detail {
// A file opened and checked here, as SQLite opens it, and its owner.
struct JournalWatch {
    std::string path;
    uid_t owner;
};
}

namespace {
using detail::JournalWatch;
constexpr char kSource[] = "DAO.DBEngine";

// Always an absolute path: SQLite never takes it for a URI, and Name reports the full path.
QString FullPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The file an opening checked, while SQLite opens the path on this thread: SQLite must open that
// same file, not another one put at the path since.
struct CheckedFile {
    dev_t device;
    ino_t inode;
    uid_t owner;
    std::string path; // as SQLite opens it, links resolved: the first path it opens
    bool replaced = false;
    std::shared_ptr<JournalWatch> journals{}; // once SQLite opened that file
};
thread_local CheckedFile* t_checked = nullptr;

using OpenCall = int (*)(const char*, int, int);
OpenCall g_systemOpen = nullptr;

// What SQLite keeps beside a database file and, finding it there, reads back into the file: the
// journal of a transaction cut short, and the write-ahead log.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal"};

// The files opened and checked here, while their connections live: SQLite opens a journal beside
// one whenever a read finds it there, at the opening or long after.
std::mutex g_watchedLock;
std::vector<const JournalWatch*> g_watched;

// Why SQLite was last refused a journal on this thread, for the error that refusal causes.
thread_local QString t_refusedJournal;

// Watches the journals beside the file at path (as SQLite opens it) until the result goes.
std::shared_ptr<JournalWatch> WatchJournals(const std::string& path, uid_t owner)
{
    std::shared_ptr<JournalWatch> watch(new JournalWatch{path, owner}, [](JournalWatch* gone) {
        {
            const std::lock_guard lock(g_watchedLock);
            g_watched.erase(std::find(g_watched.begin(), g_watched.end(), gone));
        }
        delete gone;
    });
    const std::lock_guard lock(g_watchedLock);
    g_watched.push_back(watch.get());
    return watch;
}

// The owners a journal at path must have: that of each watched file it lies beside.
std::vector<uid_t> OwnersOfJournal(const std::string& path)
{
    std::vector<uid_t> owners;
    const std::lock_guard lock(g_watchedLock);
    for (const JournalWatch* watch : g_watched)
        for (const char* suffix : kJournalSuffixes)
            if (path == watch->path + suffix)
                owners.push_back(watch->owner);
    return owners;
}

// SQLite's own opening of a journal beside a watched file. One it makes is its own; one found
// there must be a regular file of the file's owner, opened without following a link or waiting on
// a pipe, and checked on that descriptor: anything else is refused, so that it is neither read nor
// rolled into the file, and named for the error SQLite then gives.
int OpenJournal(const char* path, int flags, int mode, const std::vector<uid_t>& owners)
{
    if (flags & O_CREAT) {
        const int made = g_systemOpen(path, flags | O_EXCL, mode);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    const int fd = g_systemOpen(path, (flags & ~O_CREAT) | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0 && errno != ELOOP)
        return fd;
    struct stat st {};
    QString why;
    if (fd < 0)
        why = QStringLiteral("is a link");
    else if (::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("is %1, not a file").arg(KindOfEntry(st.st_mode));
    else if (std::any_of(owners.begin(), owners.end(), [&](uid_t owner) { return owner != st.st_uid; }))
        why = QStringLiteral("belongs to another user");
    if (why.isEmpty()) {
        if (!(flags & O_NONBLOCK))
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    t_refusedJournal = QStringLiteral("its journal '%1' %2").arg(QFile::decodeName(path), why);
    errno = EACCES;
    return -1;
}

// SQLite's own open(2). While an opening is checked it opens without waiting (a named pipe opened
// for reading would wait for a writer for ever) and gives SQLite only the file that was checked;
// from then on, a journal beside that file only as OpenJournal allows.
int OpenCheckedFile(const char* path, int flags, int mode)
{
    CheckedFile* checked = t_checked;
    if (checked && checked->path.empty())
        checked->path = path;
    // Anything else SQLite opens (/dev/null to keep the standard descriptors taken, temporary
    // files) is its own, but for the journals beside the files checked.
    if (!checked || checked->path != path) {
        const std::vector<uid_t> owners = OwnersOfJournal(path);
        return owners.empty() ? g_systemOpen(path, flags, mode) : OpenJournal(path, flags, mode, owners);
    }
    if (!checked->replaced) {
        const int fd = g_systemOpen(path, flags | O_NONBLOCK, mode);
        if (fd < 0)
            return fd;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == checked->device && st.st_ino == checked->inode) {
            if (!(flags & O_NONBLOCK))
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (!checked->journals)
                checked->journals = WatchJournals(path, checked->owner);
            return fd;
        }
        ::close(fd);
        checked->replaced = true;
    }
    // Nor does SQLite's second try, read-only, open whatever is there by then.
    errno = EACCES;
    return -1;
}

// SQLite's Unix file system opens every file through OpenCheckedFile from the first opening on.
void CheckSqliteOpens()
{
    static const bool installed = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return false;
        g_systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        return g_systemOpen
            && vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(OpenCheckedFile)) == SQLITE_OK;
    }();
    Q_UNUSED(installed);
}

// checked: the file found at the path, which SQLite must open; none when the file is being made.
std::unique_ptr<Database> Open(const QString& full, int flags, const struct stat* checked = nullptr)
{
    sqlite3* db = nullptr;
    CheckedFile file{checked ? checked->st_dev : 0, checked ? checked->st_ino : 0, checked ? checked->st_uid : 0, {}};
    CheckSqliteOpens();
    t_checked = checked ? &file : nullptr;
    // A connection is used by one thread only: it needs no lock of its own.
    const int rc = sqlite3_open_v2(QFile::encodeName(full).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    t_checked = nullptr;
    if (file.replaced) {
        sqlite3_close_v2(db);
        const QString why = QStringLiteral("it was replaced while it was being opened.");
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': %2").arg(full, why), kSource);
    }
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
        detail::RaiseIfJournalRefused(full, kSource);
        if ((code & 0xFF) == SQLITE_NOTADB)
            detail::RaiseError(Err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(full), kSource);
        if ((code & 0xFF) == SQLITE_CORRUPT)
            detail::RaiseError(Err::Damaged, QStringLiteral("The database '%1' is damaged: %2").arg(full, message), kSource);
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': %2").arg(full, message), kSource);
    }
    return std::make_unique<Database>(std::make_shared<detail::Connection>(db, full, std::move(file.journals)));
}
}

void detail::RaiseIfJournalRefused(const QString& file, const char* source)
{
    const QString refused = std::exchange(t_refusedJournal, QString());
    if (!refused.isEmpty())
        RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': %2.").arg(file, refused), source);
}

std::unique_ptr<Database> OpenDatabase(const QString& path) { return OpenDatabase(path, false); }

std::unique_ptr<Database> OpenDatabase(const QString& path, bool readOnly)
{
    const QString full = FullPath(path);
    // The file is checked on a descriptor opened without waiting, and held open (so its number
    // stays its own) until SQLite has opened that same file.
    const FileDescriptor file(path.isEmpty() ? -1
                                             : ::open(QFile::encodeName(full).constData(),
                                                      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    const int error = file.fd < 0 || ::fstat(file.fd, &st) != 0 ? errno : 0;
    if (path.isEmpty() || error == ENOENT || error == ENOTDIR)
        detail::RaiseError(Err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(full), kSource);
    if (error) {
        const QString why = QString::fromLocal8Bit(std::strerror(error));
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': %2").arg(full, why), kSource);
    }
    if (S_ISDIR(st.st_mode))
        detail::RaiseError(Err::CannotOpen, QStringLiteral("Cannot open the file '%1': it is a folder.").arg(full), kSource);
    // SQLite takes an empty file for an empty database; as a map it is nothing. Nor is anything
    // but a regular file: a named pipe would hold the open for ever, a device never end.
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        detail::RaiseError(Err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(full), kSource);
    return Open(full, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, &st);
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
