#include "files.h"

#include "ReplaceFile.h"

#include "AppError.h"
#include "clsPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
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
// made them, its start time telling it from a later process given the same number.
const QRegularExpression& TempFolderName()
{
    static const QRegularExpression name(QStringLiteral("^quillmere-([0-9]+)-([0-9]+)-[A-Za-z0-9]{6}$"));
    return name;
}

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

// The folder's path for the signal handler, filled before anything is put in the folder.
char g_tempFolder[4096];
volatile sig_atomic_t g_tempFolderKnown = 0;

QTemporaryDir& PrivateTemp()
{
    // Made once, mode 0700, and removed with everything in it when the process ends, or on a
    // signal that ends it (InstallTempFolderCleanup).
    static QTemporaryDir dir(QDir::tempPath()
                             + QStringLiteral("/quillmere-%1-%2-XXXXXX").arg(getpid()).arg(StartTimeOf(getpid())));
    static const bool known = [] {
        const QByteArray native = QFile::encodeName(dir.path());
        if (!dir.isValid() || size_t(native.size()) >= sizeof g_tempFolder)
            return false;
        std::memcpy(g_tempFolder, native.constData(), size_t(native.size()) + 1);
        g_tempFolderKnown = 1;
        return true;
    }();
    Q_UNUSED(known);
    return dir;
}

// Removes what the open folder holds, folders in it too, without following a link. Only
// async-signal-safe calls: it runs in a signal handler.
void RemoveContents(int folder, int depth)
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
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                if (::unlinkat(folder, name, 0) == 0) {
                    removed = true;
                } else if (errno == EISDIR && depth < 16) {
                    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (inner >= 0) {
                        RemoveContents(inner, depth + 1);
                        ::close(inner);
                    }
                    removed = ::unlinkat(folder, name, AT_REMOVEDIR) == 0 || removed;
                }
            }
        }
    }
}

// SIGTERM, SIGINT or SIGHUP: the private folder goes, then the signal ends the process as it
// would have without the handler.
void EndOnSignal(int signal)
{
    const int saved = errno;
    if (g_tempFolderKnown) {
        const int folder = ::open(g_tempFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            RemoveContents(folder, 0);
            ::close(folder);
            ::rmdir(g_tempFolder);
        }
    }
    errno = saved;
    // SA_RESETHAND put the default action back: the signal ends the process.
    ::raise(signal);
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

void InstallTempFolderCleanup()
{
    // Folders left by processes that are gone: the same number with another start time is
    // another process. Only real folders of this user; a live process's folder is never touched.
    const QString mine = StartTimeOf(getpid());
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch owner = TempFolderName().match(name);
        if (mine.isEmpty() || !owner.hasMatch() || StartTimeOf(owner.captured(1).toLongLong()) == owner.captured(2))
            continue;
        const QString path = temp.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            QDir(path).removeRecursively();
    }

    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    constexpr int Ending[] = {SIGTERM, SIGINT, SIGHUP};
    for (int s : Ending)
        sigaddset(&action.sa_mask, s);
    for (int s : Ending) {
        // A signal ignored when the program started (nohup) stays ignored.
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(s, &action, nullptr);
    }
}

QString TempPath()
{
    return PassUp("TempPath", [] {
        QTemporaryDir& dir = PrivateTemp();
        if (!dir.isValid())
            RaiseFileError(ErrNo::PathFileAccess);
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
