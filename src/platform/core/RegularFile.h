#pragma once
// Reading a whole file that a user named. Only a regular file is read: a named pipe, a device, a
// socket or a folder is refused at once, before an open could wait for a writer or a read go on
// without end; a file larger than the reader's limit, a size no real file of its kind reaches, is
// refused before it is read. The descriptor is checked, not the name, so nothing can be swapped in
// between.
#include <QByteArray>
#include <QString>

#include <ctime>
#include <sys/types.h>

// What an entry that is not a regular file is, in the user's words: "a named pipe", "a device"...
QString KindOfEntry(mode_t mode);

// The whole file. Raises FileNotFound when nothing is at the path, and PathFileAccess saying why
// for anything but a regular file (a link counts as what it points to), for a file larger than
// maxBytes and when it cannot be read; source names the reader.
QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, const QString& source);

// An open file descriptor (-1 for none), closed however its scope ends.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// The same file opened to be read a part at a time, for files too large to hold whole. Opening
// refuses what ReadRegularFile refuses, in its words, maxBytes bounding the size at opening.
class RegularFileReader {
public:
    RegularFileReader(const QString& path, qint64 maxBytes, const QString& source);
    // The entry of that name in the open folder, never through a link (a link is refused): a
    // folder opened once is read by its descriptor, whatever is put at its path since.
    RegularFileReader(int folder, const QString& name, qint64 maxBytes, const QString& source);

    // The file's size and the time it was last written, when it was opened.
    qint64 size() const { return m_size; }
    const struct timespec& modified() const { return m_modified; }
    // Up to n bytes from where the last read stopped: fewer only where the file ends sooner. Raises
    // PathFileAccess when the file cannot be read.
    qint64 read(char* into, qint64 n);
    // The rest of the file; one that grows past maxBytes while it is read is refused all the same.
    QByteArray readAll();

    // For a copy of the file's size when it was opened: exactly n bytes, raising when the file
    // ends sooner; then, once that size is read, checkUnchanged raises when the file grew or was
    // written meanwhile. A file that changed while it was copied is refused, never cut.
    void readExactly(char* into, qint64 n);
    void checkUnchanged();

private:
    void open(int folder, int flags);
    [[noreturn]] void failed(const char* what) const;
    [[noreturn]] void changed() const;

    QString m_path;
    QString m_source;
    qint64 m_maxBytes;
    FileDescriptor m_file{-1};
    qint64 m_size = 0;
    struct timespec m_modified {};
};
