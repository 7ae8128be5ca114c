#include "ReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMarker[] = ".qm-tmp-";
constexpr int kRandomLength = 6;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The file a path stands for: a symbolic link is followed, so the link stays and its target is
// replaced.
QString ResolvedTarget(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFileInfo info(path);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// ".<name>.qm-tmp-": what the new files of a target's writes begin with, the name cut so that the
// new file's whole name and SQLite's "-journal" after it fit.
QString Prefix(const QString& target)
{
    constexpr int room = MaxNameBytes - 1 - int(sizeof kMarker - 1) - kRandomLength - int(sizeof "-journal" - 1);
    return QLatin1Char('.') + FitFileName(QFileInfo(target).fileName(), room) + QLatin1String(kMarker);
}

// The same in the file system's bytes.
QByteArray LeftoverPrefix(const QString& target) { return QFile::encodeName(Prefix(target)); }

bool IsLeftoverName(const char* name, const QByteArray& prefix)
{
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char* rest = name + prefix.size();
    if (std::strlen(rest) != size_t(kRandomLength))
        return false;
    for (const char* p = rest; *p; ++p)
        if (!std::strchr(kAlphabet, *p))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the descriptor's file is still the one at path (nobody removed or replaced it).
bool StillAt(int fd, const QByteArray& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.constData(), &named) == 0 && SameFile(open, named);
}

void FlushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString RandomNameLetters(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    return text;
}

bool WriteFully(int fd, const char* bytes, qint64 n)
{
    for (qint64 done = 0; done < n;) {
        const ssize_t put = ::write(fd, bytes + done, size_t(n - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        done += put;
    }
    return true;
}

QString FitFileName(const QString& name, int maxBytes)
{
    if (QFile::encodeName(name).size() <= maxBytes)
        return name;
    // An "extension" of more than a few characters is part of the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    const qsizetype room = maxBytes - QFile::encodeName(extension).size();
    const QString stem = name.left(name.size() - extension.size());
    qsizetype end = 0, used = 0;
    while (end < stem.size()) {
        const qsizetype step = stem[end].isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        const qsizetype bytes = QFile::encodeName(stem.mid(end, step)).size();
        if (used + bytes > room)
            break;
        used += bytes;
        end += step;
    }
    return stem.left(end) + extension;
}

QString ReplacingFilePrefix(const QString& path) { return Prefix(ResolvedTarget(path)); }

namespace {

// Removes the leftovers beside the target, a path taken as it is.
int RemoveLeftoversOf(const QString& target)
{
    if (target.isEmpty())
        return 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray prefix = LeftoverPrefix(target);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsLeftoverName(entry->d_name, prefix))
            continue;
        const QByteArray leftover = folder + '/' + entry->d_name;
        const int fd = ::open(leftover.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A writer holds its lock from just after making the file until it is renamed or removed;
        // one made but not yet locked is checked by its writer after locking, which then makes another.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && StillAt(fd, leftover) && ::unlink(leftover.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace

int RemoveStaleLeftovers(const QString& path) { return RemoveLeftoversOf(ResolvedTarget(path)); }

ReplacingFile::ReplacingFile(const QString& target, AtLink atLink)
    : target_(atLink == AtLink::Through || target.isEmpty() ? ResolvedTarget(target) : QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(target_);
    if (target_.isEmpty()) {
        fail(QFileDevice::OpenError);
        return;
    }
    // What is at the name itself: a link to be replaced is no file of the user's.
    struct stat old {};
    const bool existed = ::lstat(QFile::encodeName(target_).constData(), &old) == 0 && !S_ISLNK(old.st_mode);
    // As a save over a file one may not write fails: the old file is not replaced behind its back.
    if (existed && (info.isDir() || !info.isWritable())) {
        fail(QFileDevice::WriteError);
        return;
    }
    // No file of such a name can be made, so none is written in vain.
    if (QFile::encodeName(info.fileName()).size() > MaxNameBytes) {
        fail(QFileDevice::OpenError);
        return;
    }
    RemoveLeftoversOf(target_);
    const QString stem = info.absolutePath() + QLatin1Char('/') + Prefix(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + RandomNameLetters(kRandomLength);
        const QByteArray native = QFile::encodeName(name);
        // Private until it holds the old file's permissions.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existed ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // Between making and locking it, a remover of leftovers may have taken it for one.
        if (locked != 0 || !StillAt(fd, native)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temp_ = name;
        if (existed)
            ::fchmod(fd, old.st_mode & 0777);
        return;
    }
    fail(QFileDevice::OpenError);
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::fail(QFileDevice::FileError error)
{
    if (error_ == QFileDevice::NoError)
        error_ = error;
    discard();
}

void ReplacingFile::discard()
{
    if (fd_ < 0)
        return;
    const QByteArray native = QFile::encodeName(temp_);
    if (StillAt(fd_, native))
        ::unlink(native.constData());
    ::close(fd_);
    fd_ = -1;
}

bool ReplacingFile::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return false;
    if (WriteFully(fd_, bytes.constData(), bytes.size()))
        return true;
    fail(errno == ENOSPC ? QFileDevice::ResourceError : QFileDevice::WriteError);
    return false;
}

bool ReplacingFile::commit()
{
    if (fd_ < 0)
        return false;
    // Data a full disk or a failing device refuses shows up at the latest here; file systems that
    // cannot sync are no failure.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        fail(QFileDevice::WriteError);
        return false;
    }
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0) {
        fail(QFileDevice::RenameError);
        return false;
    }
    // The lock goes with the descriptor, once the new file has its final name.
    ::close(fd_);
    fd_ = -1;
    FlushFolder(QFileInfo(target_).absolutePath());
    return true;
}

bool WriteReplacing(const QString& path, const QByteArray& bytes, QFileDevice::FileError* error, AtLink atLink)
{
    ReplacingFile file(path, atLink);
    const bool ok = file.isOpen() && file.write(bytes) && file.commit();
    if (error)
        *error = ok ? QFileDevice::NoError : file.error();
    return ok;
}
