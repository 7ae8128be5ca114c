/*
 * Opens a named file read-only without blocking and raises unless fstat on the open descriptor
 * shows a regular file within maxBytes; reads then loop over short and interrupted reads. Every
 * refusal goes through Refuse, so each carries the path and source; failed adds errno's reason,
 * changed the sizes then and now. Both constructors run open, so a reader that exists holds an
 * open regular file, whose opening size and time checkUnchanged compares at the end.
 */
#include "RegularFile.h"

#include "AppError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Anything not a folder, pipe or socket is named a device; open asks only about entries that are
// not regular files.
QString KindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

namespace {

[[noreturn]] void Refuse(const QString& path, const QString& why, const QString& source)
{
    Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: '%1' %2").arg(path, why), source);
}

[[noreturn]] void RefuseTooLarge(const QString& path, qint64 maxBytes, const QString& source)
{
    // The limit is shown in whole MB, rounded down: 3,500,000 bytes shows as 3.
    Refuse(path, QStringLiteral("is larger than %1 MB, more than any such file holds").arg(maxBytes >> 20), source);
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd >= 0)
        ::close(fd);
}

RegularFileReader::RegularFileReader(const QString& path, qint64 maxBytes, const QString& source)
    : m_path(path), m_source(source), m_maxBytes(maxBytes)
{
    open(AT_FDCWD, 0);
}

RegularFileReader::RegularFileReader(int folder, const QString& name, qint64 maxBytes, const QString& source)
    : m_path(name), m_source(source), m_maxBytes(maxBytes)
{
    // With O_NOFOLLOW a link at the name makes openat fail with ELOOP, reported through failed as
    // not openable rather than as not found.
    open(folder, O_NOFOLLOW);
}

void RegularFileReader::open(int folder, int flags)
{
    // Without waiting: opening a named pipe for reading would wait for a writer.
    if (!m_path.isEmpty())
        m_file.fd = ::openat(folder, QFile::encodeName(m_path).constData(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    if (m_file.fd < 0) {
        // An empty path never reaches openat, so fd stays -1 and it counts as not found, as do a
        // missing entry and a path through something that is not a folder.
        if (m_path.isEmpty() || errno == ENOENT || errno == ENOTDIR)
            Raise(ErrNo::FileNotFound, QStringLiteral("File not found: %1").arg(m_path), m_source);
        failed("opened");
    }
    struct stat st {};
    if (::fstat(m_file.fd, &st) != 0)
        failed("read");
    if (!S_ISREG(st.st_mode))
        Refuse(m_path, QStringLiteral("is %1, not a file").arg(KindOfEntry(st.st_mode)), m_source);
    if (st.st_size > m_maxBytes)
        RefuseTooLarge(m_path, m_maxBytes, m_source);
    m_size = st.st_size;
    m_modified = st.st_mtim;
}

void RegularFileReader::failed(const char* what) const
{
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    Refuse(m_path, QStringLiteral("cannot be %1 (%2)").arg(QLatin1String(what), why), m_source);
}

qint64 RegularFileReader::read(char* into, qint64 n)
{
    qint64 done = 0;
    // One read may return fewer bytes than asked, so this loops until n are in or the file ends;
    // EINTR retries, any other error raises.
    while (done < n) {
        const ssize_t got = ::read(m_file.fd, into + done, size_t(n - done));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failed("read");
        }
        done += got;
    }
    return done;
}

QByteArray RegularFileReader::readAll()
{
    QByteArray bytes;
    bytes.reserve(qsizetype(m_size));
    char chunk[64 * 1024];
    for (qint64 n; (n = read(chunk, sizeof chunk)) > 0;) {
        // A file that grows while it is read stops at the limit all the same.
        if (bytes.size() + n > m_maxBytes)
            RefuseTooLarge(m_path, m_maxBytes, m_source);
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

void RegularFileReader::readExactly(char* into, qint64 n)
{
    if (read(into, n) != n)
        changed();
}

void RegularFileReader::checkUnchanged()
{
    char more = 0;
    struct stat now {};
    // After size() bytes were read, one more readable byte, another size or another modification
    // time all mean the file changed.
    if (read(&more, 1) != 0 || ::fstat(m_file.fd, &now) != 0 || now.st_size != m_size
        || now.st_mtim.tv_sec != m_modified.tv_sec || now.st_mtim.tv_nsec != m_modified.tv_nsec)
        changed();
}

void RegularFileReader::changed() const
{
    struct stat now {};
    // The message shows -1 when the file can no longer be stat'ed.
    const qint64 length = ::fstat(m_file.fd, &now) == 0 ? qint64(now.st_size) : -1;
    Refuse(m_path,
           QStringLiteral("changed while it was being read (%1 bytes when it was opened, %2 bytes now)")
               .arg(m_size)
               .arg(length),
           m_source);
}

QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, const QString& source)
{
    return RegularFileReader(path, maxBytes, source).readAll();
}
