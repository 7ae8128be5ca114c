#include "RegularFile.h"

#include "AppError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What an entry that is not a regular file is, in the user's words.
QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, const QString& source)
{
    const auto refuse = [&](const QString& why) {
        Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: '%1' %2").arg(path, why), source);
    };
    const auto failed = [&](const char* what) {
        refuse(QStringLiteral("cannot be %1 (%2)").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
    };
    const auto tooLarge = [&] {
        refuse(QStringLiteral("is larger than %1 MB, more than any such file holds").arg(maxBytes >> 20));
    };
    // Without waiting: opening a named pipe for reading would wait for a writer.
    const Descriptor file{path.isEmpty() ? -1
                                         : ::open(QFile::encodeName(path).constData(),
                                                  O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (path.isEmpty() || errno == ENOENT || errno == ENOTDIR)
            Raise(ErrNo::FileNotFound, QStringLiteral("File not found: %1").arg(path), source);
        failed("opened");
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        failed("read");
    if (!S_ISREG(st.st_mode))
        refuse(QStringLiteral("is %1, not a file").arg(KindOf(st.st_mode)));
    if (st.st_size > maxBytes)
        tooLarge();
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed("read");
        }
        // A file that grows while it is read stops at the limit all the same.
        if (bytes.size() + n > maxBytes)
            tooLarge();
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}
