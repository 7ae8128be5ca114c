#include "DBEngine.h"

#include "RegularFile.h"
#include "RollbackJournal.h"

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
    bool writable; // opened to be written: SQLite can roll a journal back into it
    dev_t device;
    ino_t inode;
    int fd; // SQLite's own descriptor of the file, read (never closed) to check a journal against it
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
// journal of a transaction cut short, and the write-ahead log of a file put in that mode (by
// another program) with the index SQLite keeps for the log.
constexpr char kJournal[] = "-journal";
constexpr char kWriteAheadLog[] = "-wal";
constexpr char kLogIndex[] = "-shm";

// The files opened and checked here, while their connections live: SQLite opens a journal beside
// one whenever a read finds it there, at the opening or long after.
std::mutex g_watchedLock;
std::vector<const JournalWatch*> g_watched;

// Why SQLite was last refused a journal on this thread, for the error that refusal causes.
thread_local QString t_refusedJournal;

// Watches the journals beside the file at path (as SQLite opens it, on fd) until the result goes.
std::shared_ptr<JournalWatch> WatchJournals(const std::string& path, uid_t owner, bool writable, int fd)
{
    struct stat st {};
    ::fstat(fd, &st);
    std::shared_ptr<JournalWatch> watch(new JournalWatch{path, owner, writable, st.st_dev, st.st_ino, fd},
                                        [](JournalWatch* gone) {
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

// The watched files that a file at path lies beside, and what it is to them.
struct Beside {
    std::vector<JournalWatch> files;
    const char* suffix = nullptr; // kJournal, kWriteAheadLog or kLogIndex
};
Beside WatchedFilesBeside(const std::string& path)
{
    Beside beside;
    const std::lock_guard lock(g_watchedLock);
    for (const JournalWatch* watch : g_watched)
        for (const char* suffix : {kJournal, kWriteAheadLog, kLogIndex})
            if (path == watch->path + suffix) {
                beside.files.push_back(*watch);
                beside.suffix = suffix;
            }
    return beside;
}

bool MayWrite(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// What rolling back the journal at path (a regular file, open as fd, or -1 where it could not be
// opened) into the file it lies beside needs that this user lacks: the file and the journal
// written, then the journal removed from its folder. Each need names who can meet it: the file's
// owner where the journal is the owner's, whose open then rolls it back, and this user where it
// is this user's, since any other user's open refuses it. Empty when nothing is lacking, or when
// it holds no change cut short (it begins with a zero), which SQLite leaves as it is.
QString WhatRollingBackNeeds(const std::string& path, int fd, const struct stat& journal, const JournalWatch& file)
{
    char first = 0;
    if (fd >= 0 && (journal.st_size == 0 || ::pread(fd, &first, 1, 0) != 1 || first == 0))
        return {};
    const uid_t user = ::geteuid();
    const bool owners = journal.st_uid != user;
    const QString ownerOpens = QStringLiteral("the file's owner to open it");
    const QString name = QFile::decodeName(path.c_str());
    if (!MayWrite(file.path))
        return owners ? ownerOpens : QStringLiteral("write access to '%1'").arg(QFile::decodeName(file.path.c_str()));
    if (!file.writable)
        return QStringLiteral("the file opened for writing, as File > Open opens it");
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
        return owners ? ownerOpens : QStringLiteral("read and write access to '%1'").arg(name);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    struct stat st {};
    if (!MayWrite(folder) || ::stat(folder.c_str(), &st) != 0)
        return QStringLiteral("write access to its folder '%1'").arg(QFileInfo(name).absolutePath());
    // In a folder such as /tmp only a file's owner (or the folder's) may remove it.
    if ((st.st_mode & S_ISVTX) && user != 0 && owners && st.st_uid != user)
        return ownerOpens;
    return {};
}

// Why a regular file found beside the watched files may not be taken for theirs by its entry;
// empty when it may. It must be the file's owner's or this user's, and no other file's: one with
// another name may be another file's.
QString EntryRefusal(const struct stat& st, const std::vector<JournalWatch>& files)
{
    if (st.st_nlink > 1)
        return QStringLiteral("has more than one link (it may be another file's)");
    const uid_t user = ::geteuid();
    for (const JournalWatch& file : files)
        if (st.st_uid != file.owner && st.st_uid != user)
            return QStringLiteral("belongs to another user");
    return {};
}

// Why the journal (open as fd) cannot be rolled back into the watched files, by what it holds;
// empty when it may. One that names another file is never this program's (it commits no change
// across files): rolling it back would open, read and remove that file. One whose header or first
// page tells that it cannot be a file's would roll another file's pages into it. Each file is
// read on SQLite's own descriptor of it, never opened anew (closing a descriptor of a file drops
// the locks SQLite holds on it).
QString RefusalByContent(int fd, const struct stat& journal, const std::vector<JournalWatch>& files)
{
    if (detail::EndsInSuperJournalRecord(fd, journal.st_size))
        return QStringLiteral("names another file (it is part of a change committed across several files, which this "
                              "program never makes)");
    for (const JournalWatch& file : files) {
        struct stat st {};
        QByteArray header(100, '\0');
        if (::fstat(file.fd, &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode
            || ::pread(file.fd, header.data(), size_t(header.size()), 0) != header.size())
            continue;
        if (const QString why = detail::WhyNotJournalOf(fd, journal.st_size, header, st.st_size); !why.isEmpty())
            return QStringLiteral("cannot be this file's: %1").arg(why);
    }
    return {};
}

// Why a regular file found at path, beside the watched files, may not be rolled back into them
// as their journal (fd: the file opened, or -1 where it could not be); empty when it may.
QString JournalRefusal(const std::string& path, int fd, const struct stat& st, const std::vector<JournalWatch>& files)
{
    if (const QString why = EntryRefusal(st, files); !why.isEmpty())
        return why;
    if (fd >= 0)
        if (const QString why = RefusalByContent(fd, st, files); !why.isEmpty())
            return why;
    for (const JournalWatch& file : files)
        if (const QString needs = WhatRollingBackNeeds(path, fd, st, file); !needs.isEmpty())
            return QStringLiteral(
                       "holds a change cut short that must first be rolled back into the file, which needs %1")
                .arg(needs);
    return {};
}

// SQLite's own opening of a journal, a write-ahead log or its index beside a watched file. One it
// makes is its own; one found there must be a regular file of the file's owner or of this user
// with no other name, opened without following a link or waiting on a pipe, checked on that
// descriptor: a journal must then be one that can be rolled back here, and a log must hold
// nothing (as SQLite leaves one after a reading), since what one found there holds is no change
// of this file's that can be told. Anything else is refused, so that it is neither read nor
// rolled into the file, and named for the error SQLite then gives.
int OpenJournal(const char* path, int flags, int mode, const Beside& beside)
{
    const QString name = QFile::decodeName(path);
    if (flags & O_CREAT) {
        const int made = g_systemOpen(path, flags | O_EXCL, mode);
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    const int fd = g_systemOpen(path, (flags & ~O_CREAT) | O_NOFOLLOW | O_NONBLOCK, mode);
    const int openError = fd < 0 ? errno : 0;
    if (openError == ENOENT)
        return fd;
    const auto cannotBeRead = [](int error) {
        return QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    };
    // What could not be opened (a socket, a journal this user may not read) is told by its entry.
    struct stat st {};
    QString why;
    if (openError == ELOOP)
        why = QStringLiteral("is a link");
    else if ((fd >= 0 ? ::fstat(fd, &st) : ::lstat(path, &st)) != 0)
        why = cannotBeRead(errno);
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("is %1, not a file").arg(KindOfEntry(st.st_mode));
    else {
        why = beside.suffix == kJournal ? JournalRefusal(path, fd, st, beside.files) : EntryRefusal(st, beside.files);
        // Changes a log was found holding cannot be told to be this file's.
        if (why.isEmpty() && beside.suffix == kWriteAheadLog && st.st_size > 0)
            why = QStringLiteral("is not its own (it was found holding changes)");
    }
    if (why.isEmpty() && fd < 0)
        why = cannotBeRead(openError);
    if (why.isEmpty()) {
        if (!(flags & O_NONBLOCK))
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    const QString what = beside.suffix == kJournal          ? QStringLiteral("journal")
                         : beside.suffix == kWriteAheadLog ? QStringLiteral("write-ahead log")
                                                           : QStringLiteral("write-ahead log's index");
    t_refusedJournal = QStringLiteral("its %1 '%2' %3").arg(what, name, why);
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
        const Beside beside = WatchedFilesBeside(path);
        return beside.files.empty() ? g_systemOpen(path, flags, mode) : OpenJournal(path, flags, mode, beside);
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
                checked->journals = WatchJournals(path, checked->owner, (flags & O_ACCMODE) != O_RDONLY, fd);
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
    // A file put in write-ahead-log mode (by another program) has each commit folded back into it
    // and its log emptied: a log found beside a file is taken for its own only while it is empty.
    sqlite3_wal_hook(
        db,
        [](void*, sqlite3* handle, const char* name, int) {
            sqlite3_wal_checkpoint_v2(handle, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            return SQLITE_OK;
        },
        nullptr);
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
