#include "files.h"

#include "ReplaceFile.h"

#include "AppError.h"
#include "RegularFile.h"
#include "clsPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void RaiseFileError(long number)
{
    switch (number) {
    case ErrNo::FileNotFound: Raise(number, QStringLiteral("File not found"));
    case ErrNo::PermissionDenied: Raise(number, QStringLiteral("Permission denied"));
    case ErrNo::PathNotFound: Raise(number, QStringLiteral("Path not found"));
    default: Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error"));
    }
}

// The private temporary folders are named "quillmere-<pid>-<start>-XXXXXX" after the process that
// made them, for people to tell them apart: the lock on the folder, not its name, tells a live
// run's folder, since a process in another process-id namespace may bear any number.
const QRegularExpression& TempFolderName()
{
    static const QRegularExpression name(QStringLiteral("^quillmere-[0-9]+-[0-9]+-[A-Za-z0-9]{6}$"));
    return name;
}

// The notes of the files extracted into a private folder, in the folder: one line each, the
// file's size, its SHA-256 in hexadecimal, its path below the folder, percent-encoded, and when it
// was last written, in nanoseconds since 1970 (which the notes of earlier versions lack).
constexpr char NotesName[] = ".extracted";

// A file's size and SHA-256, read to its end.
struct Fingerprint {
    qint64 size = 0;
    QByteArray sha256;
    bool operator==(const Fingerprint&) const = default;

    static Fingerprint Of(RegularFileReader& file)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        Fingerprint print;
        char chunk[64 * 1024];
        for (qint64 n; (n = file.read(chunk, sizeof chunk)) > 0; print.size += n)
            hash.addData(QByteArrayView(chunk, n));
        print.sha256 = hash.result();
        return print;
    }
};

// An extracted file as its note gives it.
struct ExtractedNote {
    Fingerprint print;
    std::optional<qint64> modified;
};

qint64 Nanoseconds(const struct timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }

// When the process started, in clock ticks after boot (field 22 of /proc/<pid>/stat); "" when
// there is no such process.
QString StartTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold blanks and brackets: the fields count from the last ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

// The folder's path for the signal handler, which may run on any thread, from the moment the
// folder is made: a new path is written into the buffer not in use and only then becomes the one
// (1 or 2; 0 for none).
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");
char g_tempFolder[2][4096];
std::atomic<int> g_tempFolderKnown{0};

// False when the path is too long for the signal handler to hold.
bool TellSignalHandler(const QByteArray& path)
{
    if (path.size() >= qsizetype(sizeof g_tempFolder[0]))
        return false;
    const int spare = g_tempFolderKnown.load() == 1 ? 2 : 1;
    std::memcpy(g_tempFolder[spare - 1], path.constData(), size_t(path.size()) + 1);
    g_tempFolderKnown.store(spare);
    return true;
}

// The signal that ends the run, set by the first to come; 0 before.
std::atomic<int> g_ending{0};
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The path of an entry below the folder a walk began in ("attachment-x/notes.txt").
struct WalkPath {
    char text[4096] = {};
    size_t size = 0;

    // Adds the part and then the separator when one is given; false, and nothing added, when the
    // path would be too long.
    bool append(const char* part, char separator = 0)
    {
        const size_t n = std::strlen(part);
        if (size + n + 2 > sizeof text)
            return false;
        std::memcpy(text + size, part, n);
        size += n;
        if (separator)
            text[size++] = separator;
        text[size] = 0;
        return true;
    }
    void cut(size_t length) { text[size = length] = 0; }
};

// Removes what the open folder holds, folders in it too, without following a link: every file
// for which removable(folder, name, path) says so, and every folder that is empty then. Only
// async-signal-safe calls besides removable's: it runs in a signal handler.
template <class Removable>
void RemoveContents(int folder, int depth, WalkPath& path, const Removable& removable)
{
    alignas(8) char entries[4096];
    // A listing may miss entries removed under it: go again until one removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        if (::lseek(folder, 0, SEEK_SET) != 0)
            return;
        for (ssize_t n; (n = ::getdents64(folder, entries, sizeof entries)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                const size_t above = path.size;
                if ((name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) || !path.append(name))
                    continue;
                struct stat st {};
                const bool isFolder = entry->d_type == DT_DIR
                    || (entry->d_type == DT_UNKNOWN && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0
                        && S_ISDIR(st.st_mode));
                if (!isFolder) {
                    removed = (removable(folder, name, path.text) && ::unlinkat(folder, name, 0) == 0) || removed;
                } else if (depth < 16 && path.append("", '/')) {
                    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (inner >= 0) {
                        RemoveContents(inner, depth + 1, path, removable);
                        ::close(inner);
                    }
                    removed = ::unlinkat(folder, name, AT_REMOVEDIR) == 0 || removed;
                }
                path.cut(above);
            }
        }
    }
}

// Removes the folder and all it holds, without following a link. Only async-signal-safe calls.
void RemoveFolder(const char* path)
{
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    WalkPath below;
    RemoveContents(folder, 0, below, [](int, const char*, const char*) { return true; });
    ::close(folder);
    ::rmdir(path);
}

// SIGTERM, SIGINT or SIGHUP: the private folder goes, then the signal ends the process as it
// would have without the handler. The handling thread blocks the three, but another thread may
// take a second one meanwhile (Ctrl+C twice, or timeout signalling the process and its group):
// that one waits for the first to end the process.
void EndOnSignal(int signal)
{
    int none = 0;
    if (!g_ending.compare_exchange_strong(none, signal)) {
        for (;;)
            ::pause();
    }
    const int saved = errno;
    if (const int known = g_tempFolderKnown.load())
        RemoveFolder(g_tempFolder[known - 1]);
    // The default action back: this signal, blocked until the handler returns, and any other
    // that came meanwhile, end the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : EndingSignals) {
        struct sigaction now {};
        if (::sigaction(s, nullptr, &now) == 0 && now.sa_handler == EndOnSignal)
            ::sigaction(s, &fallback, nullptr);
    }
    errno = saved;
    ::raise(signal);
}

// The process's private temporary folder: made once, mode 0700, and removed with everything in it
// when the process ends, or on a signal that ends it (InstallTempFolderCleanup). The process holds
// a lock on the folder for as long as it runs: a start-up sweeps only folders whose lock it can
// take. The folder is made and locked under a passing name, which no sweep looks at, and only then
// takes its own name, by a rename that never replaces another run's folder: no sweep ever finds
// the name without the lock.
class PrivateFolder {
public:
    PrivateFolder() : m_root(TempFolderRoot())
    {
        const QByteArray temp = QFile::encodeName(m_root) + '/';
        QByteArray passing = temp + ".quillmere-new-XXXXXX";
        if (!::mkdtemp(passing.data())) {
            m_failure = errno;
            return;
        }
        // Known to the signal handler from now on, under each of its names.
        if (!TellSignalHandler(passing)) {
            ::rmdir(passing.constData());
            m_failure = ENAMETOOLONG;
            return;
        }
        // Never closed: the lock goes with the process.
        const int fd = ::open(passing.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_failure = errno;
            if (fd >= 0)
                ::close(fd);
            ::rmdir(passing.constData());
            g_tempFolderKnown.store(0);
            return;
        }
        const QString stem = QStringLiteral("quillmere-%1-%2-").arg(getpid()).arg(StartTimeOf(getpid()));
        bool replaces = false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temp + QFile::encodeName(stem + RandomNameLetters(6));
            if (name.size() >= qsizetype(sizeof g_tempFolder[0])) {
                m_failure = ENAMETOOLONG;
                break;
            }
            if (replaces ? ::rename(passing.constData(), name.constData()) == 0
                         : ::renameat2(AT_FDCWD, passing.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
                keep(name);
                return;
            }
            m_failure = errno;
            if (!replaces && (errno == EINVAL || errno == ENOSYS)) {
                // A file system that cannot rename without replacing. A plain rename replaces
                // nothing but an empty folder, and a run's folder made this way is never empty:
                // its notes are made first.
                const FileDescriptor notes(
                    ::openat(fd, NotesName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                if (notes.fd < 0) {
                    m_failure = errno;
                    break;
                }
                replaces = true;
                continue;
            }
            // The name is taken: by a folder (not empty), a file or a link.
            if (errno != EEXIST && errno != ENOTEMPTY && errno != ENOTDIR)
                break;
        }
        ::close(fd);
        RemoveFolder(passing.constData());
        g_tempFolderKnown.store(0);
    }
    ~PrivateFolder()
    {
        if (!m_path.isEmpty())
            RemoveFolder(QFile::encodeName(m_path).constData());
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Why the folder could not be made: where, and the system's reason.
    QString failure() const
    {
        return QStringLiteral("Path/File access error: no private temporary folder could be made in '%1' (%2)")
            .arg(m_root, QString::fromLocal8Bit(std::strerror(m_failure)));
    }

private:
    void keep(const QByteArray& name)
    {
        TellSignalHandler(name);
        m_path = QFile::decodeName(name);
    }

    QString m_root;
    QString m_path;
    int m_failure = 0;
};

PrivateFolder& PrivateTemp()
{
    static PrivateFolder folder;
    return folder;
}

// The notes of the open folder: each extracted file's note by its path below the folder.
QHash<QByteArray, ExtractedNote> ExtractedFiles(int folder)
{
    QHash<QByteArray, ExtractedNote> files;
    QByteArray notes;
    try {
        notes = RegularFileReader(folder, QLatin1String(NotesName), qint64(16) << 20, QStringLiteral("ExtractedFiles"))
                    .readAll();
    } catch (const AppError&) {
        return files;
    }
    // A line cut short by the end of its run is no note: its file stays.
    for (const QByteArray& line : notes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        bool sized = false, timed = false;
        ExtractedNote note{{fields.value(0).toLongLong(&sized), QByteArray::fromHex(fields.value(1))}, {}};
        const qint64 modified = fields.value(3).toLongLong(&timed);
        if (timed)
            note.modified = modified;
        if ((fields.size() == 3 || fields.size() == 4) && sized && note.print.sha256.size() == 32 && !fields[2].isEmpty())
            files.insert(QByteArray::fromPercentEncoding(fields[2]), note);
    }
    return files;
}

// The folder of a run that is gone, whose lock can be taken: removed by descriptor, never
// following a link, but for the files that are not exactly as they were extracted (the user's
// edits, files added since), which stay in it.
void SweepTempFolder(int tempFolder, const QByteArray& name)
{
    const FileDescriptor folder(
        ::openat(tempFolder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {}, named {};
    // Held until the folder is gone, the lock keeps another start-up's sweep away as well. The
    // name is removed at the end: it must still be this folder's once the lock is held (not one
    // another sweep removed meanwhile), and then nothing else can take it until the lock goes.
    if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0 || st.st_uid != geteuid()
        || ::flock(folder.fd, LOCK_EX | LOCK_NB) != 0
        || ::fstatat(tempFolder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev
        || named.st_ino != st.st_ino)
        return;
    const QHash<QByteArray, ExtractedNote> extracted = ExtractedFiles(folder.fd);
    bool kept = false;
    const auto unchanged = [&](int in, const char* entry, const char* path) {
        if (std::strcmp(path, NotesName) == 0)
            return false;
        const auto noted = extracted.constFind(QByteArray(path));
        try {
            if (noted != extracted.cend()) {
                RegularFileReader file(in, QFile::decodeName(entry), noted->print.size, QStringLiteral("SweepTempFolder"));
                // The size and the time it was written with tell it unchanged without reading it;
                // at the same size, another time (written since, or its time set back) takes its
                // bytes to tell.
                if (file.size() == noted->print.size
                    && (noted->modified == Nanoseconds(file.modified()) || Fingerprint::Of(file) == noted->print))
                    return true;
            }
        } catch (const AppError&) {
        }
        kept = true;
        return false;
    };
    WalkPath path;
    RemoveContents(folder.fd, 0, path, unchanged);
    // A folder that keeps a file of the user's keeps its notes too, for a later start to tidy
    // once the user has taken the file.
    if (kept)
        return;
    ::unlinkat(folder.fd, NotesName, 0);
    ::unlinkat(tempFolder, name.constData(), AT_REMOVEDIR);
}

} // namespace

QString AddBackslash(const QString& path, const QString& separator)
{
    return PassUp("AddBackslash", [&] { return path.endsWith(separator) ? path : path + separator; });
}

bool FileExists(const QString& path)
{
    try {
        QFileInfo info(path);
        return !path.isEmpty() && info.exists() && !info.isDir();
    } catch (...) {
        return false;
    }
}

bool DirExists(const QString& path)
{
    try {
        return !path.isEmpty() && QFileInfo(path).isDir();
    } catch (...) {
        return false;
    }
}

QString GetFileTitle(const QString& path, bool keepExtension)
{
    return PassUp("GetFileTitle", [&] {
        QString title = clsPaths().DoGetFileTitle(path);
        if (keepExtension)
            return title;
        qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
        return title.left(dot);
    });
}

quint32 GetFileAttribs(const QString& path)
{
    return PassUp("GetFileAttribs", [&] {
        QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            return FileAttribute::Missing;
        quint32 bits = 0;
        if (!(info.permissions() & QFileDevice::WriteOwner))
            bits |= FileAttribute::ReadOnly;
        if (info.isHidden())
            bits |= FileAttribute::Hidden;
        if (info.isDir())
            bits |= FileAttribute::Directory;
        return bits ? bits : FileAttribute::Normal;
    });
}

QString TempFolderRoot()
{
    // Qt's temporary path is TMPDIR or /tmp with links resolved, and empty for a TMPDIR that does
    // not exist.
    const auto usable = [](const QString& folder) {
        const QByteArray native = QFile::encodeName(folder);
        struct stat st {};
        return !folder.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    };
    const QString temp = QDir::tempPath();
    if (usable(temp))
        return temp;
    const QString system = QDir(QStringLiteral("/tmp")).canonicalPath();
    return system.isEmpty() ? QStringLiteral("/tmp") : system;
}

void InstallTempFolderCleanup()
{
    const QDir temp(TempFolderRoot());
    const FileDescriptor tempFolder(
        ::open(QFile::encodeName(temp.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (tempFolder.fd >= 0)
        for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            if (TempFolderName().match(name).hasMatch())
                SweepTempFolder(tempFolder.fd, QFile::encodeName(name));

    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : EndingSignals)
        sigaddset(&action.sa_mask, s);
    for (int s : EndingSignals) {
        // A signal ignored when the program started (nohup) stays ignored.
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(s, &action, nullptr);
    }
}

QString TempPath()
{
    return PassUp("TempPath", [] {
        const PrivateFolder& dir = PrivateTemp();
        if (!dir.isValid())
            Raise(ErrNo::PathFileAccess, dir.failure());
        return AddBackslash(dir.path(), QStringLiteral("/"));
    });
}

bool InTempPath(const QString& path)
{
    if (path.isEmpty() || !PrivateTemp().isValid())
        return false;
    const QFileInfo folder(PrivateTemp().path()), file(path);
    const auto inside = [](const QString& p, const QString& dir) { return !dir.isEmpty() && p.startsWith(dir + QLatin1Char('/')); };
    return inside(QDir::cleanPath(file.absoluteFilePath()), QDir::cleanPath(folder.absoluteFilePath()))
        || inside(file.canonicalFilePath(), folder.canonicalFilePath());
}

void NoteExtractedFile(const QString& path)
{
    try {
        const QString folder = TempPath();
        if (!path.startsWith(folder))
            return;
        RegularFileReader file(path, std::numeric_limits<qint64>::max(), QStringLiteral("NoteExtractedFile"));
        const Fingerprint print = Fingerprint::Of(file);
        const QByteArray line = QByteArray::number(print.size) + ' ' + print.sha256.toHex() + ' '
            + QFile::encodeName(path.mid(folder.size())).toPercentEncoding() + ' '
            + QByteArray::number(Nanoseconds(file.modified())) + '\n';
        const FileDescriptor notes(::open(QFile::encodeName(folder + QLatin1String(NotesName)).constData(),
                                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        // One write: a line is whole or, when the run ends in it, cut short and ignored.
        const ssize_t written = notes.fd < 0 ? -1 : ::write(notes.fd, line.constData(), size_t(line.size()));
        Q_UNUSED(written);
    } catch (...) {
        // Not noted: a later start leaves the file where it is.
    }
}

QString GetTempFile(QString& prefix)
{
    return PassUp("GetTempFile", [&] {
        if (prefix.isEmpty())
            prefix = QStringLiteral("ABC");
        // The prefix names a file, never a folder.
        QString stem = prefix;
        stem.remove(QLatin1Char('/')).remove(QChar(0));
        stem = stem.left(3);
        const QString dir = TempPath();
        const quint32 start = QRandomGenerator::global()->bounded(0x10000);
        for (quint32 k = 0; k < 0x10000; ++k) {
            const QString name = dir + stem + QStringLiteral("%1").arg((start + k) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper()
                + QStringLiteral(".TMP");
            // Created here and now, or not at all: a name that is taken is never handed out.
            int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                return name;
            }
            if (errno != EEXIST)
                break;
        }
        RaiseFileError(ErrNo::PathFileAccess);
    });
}

namespace {
QString NewTempFile()
{
    QString prefix;
    return GetTempFile(prefix);
}
}

TemporaryFile::TemporaryFile() : path(NewTempFile()) {}

TemporaryFile::~TemporaryFile() { QFile::remove(path); }

QStringList GetFiles(const QString& pattern, quint32 attributes)
{
    return PassUp("GetFiles", [&] {
        qsizetype cut = pattern.lastIndexOf(QLatin1Char('/'));
        QString folder = cut < 0 ? QStringLiteral(".") : pattern.left(cut + 1);
        QString names = pattern.mid(cut + 1);
        // "*.*" stands for every name, those without a "." too.
        if (names.isEmpty() || names == QLatin1String("*.*"))
            names = QStringLiteral("*");
        QDir::Filters filters = QDir::Files;
        if (attributes & FileAttribute::Directory)
            filters |= QDir::Dirs;
        else
            filters |= QDir::NoDotAndDotDot;
        if (attributes & FileAttribute::Hidden)
            filters |= QDir::Hidden;
        if (attributes & FileAttribute::System)
            filters |= QDir::System;
        return QDir(folder).entryList({names}, filters, QDir::Name | QDir::IgnoreCase);
    });
}

QString GetMyDocuments()
{
    return PassUp("GetMyDocuments", [] { return clsPaths().GetMyDocsPath(); });
}

QString FileTitle(const QString& path)
{
    return PassUp("FileTitle", [&] { return clsPaths().DoGetFileTitle(path); });
}

QString UserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

QString ReadFile(const QString& path)
{
    return PassUp("ReadFile", [&] {
        QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            RaiseFileError(ErrNo::FileNotFound);
        if (info.isDir())
            RaiseFileError(ErrNo::PathFileAccess);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            RaiseFileError(ErrNo::PermissionDenied);
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            RaiseFileError(ErrNo::PathFileAccess);
        return QString::fromLatin1(bytes);
    });
}

void WriteFile(const QString& path, const QString& text)
{
    PassUp("WriteFile", [&] {
        QFileInfo info(path);
        if (path.isEmpty() || !QFileInfo(info.absolutePath()).isDir())
            RaiseFileError(ErrNo::PathNotFound);
        if (info.isDir())
            RaiseFileError(ErrNo::PathFileAccess);
        // The mode bits as they are, to give them back after (Qt's permission flags would
        // mix in what the current user may do).
        const QByteArray native = QFile::encodeName(path);
        struct stat before {};
        const bool existed = ::stat(native.constData(), &before) == 0;
        const mode_t mode = before.st_mode & 07777;
        // A read-only file may be replaced; it is made writable for the write and read-only again after.
        if (existed && !(mode & S_IWUSR))
            ::chmod(native.constData(), mode | S_IWUSR);

        const QByteArray bytes = text.toLatin1() + "\r\n";
        long failure = 0;
        QFileDevice::FileError error = QFileDevice::NoError;
        if (!WriteReplacing(path, bytes, &error))
            failure = error == QFileDevice::OpenError ? ErrNo::PermissionDenied : ErrNo::PathFileAccess;
        if (existed)
            ::chmod(native.constData(), mode);
        if (failure)
            RaiseFileError(failure);
    });
}
