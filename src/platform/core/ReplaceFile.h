#pragma once
// Writing a file that replaces another: the bytes go to a new file beside it, which is renamed
// over the old one only once complete, so a failed write leaves the old content.
//
// The new file is named ".<name>.qm-tmp-XXXXXX" beside the target (see AtLink for links; a
// long name cut so that this name, and SQLite's journal beside it, stay within the file system's
// limit of a name) and
// is locked (flock) by the writing process until it has been renamed or removed. A process killed
// half-way leaves it unlocked: the next write of the same target, and RemoveStaleLeftovers, remove
// such leftovers, and never one that a live writer still holds.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The longest name a folder entry may have, in bytes of the file system's encoding.
constexpr int MaxNameBytes = 255;

// The name cut at a character to at most maxBytes bytes of the file system's encoding, keeping
// its extension; a name that fits is returned as it is.
QString FitFileName(const QString& name, int maxBytes = MaxNameBytes);

// Letters and digits at random, for the part of a new file's or folder's name that tells it from
// the others made beside it.
QString RandomNameLetters(int count);

// Writes all n bytes to the descriptor, going on where a signal or the system cut a write short;
// false when it could not, errno saying why (ENOSPC where the system took nothing).
bool WriteFully(int fd, const char* bytes, qint64 n);

// What the new files of replacing writes of path begin with: ".<name>.qm-tmp-", no folder.
QString ReplacingFilePrefix(const QString& path);

// What a replacing write does with a symbolic link at the target's name. Through: the file it
// points to is replaced and the link stays (a map, a setting, a template kept where the user's
// own link leads). Replace: the link itself is replaced by the new file, in the link's folder,
// and what it pointed to is never touched (an export's files, whose names a link planted in a
// shared folder could otherwise turn to any file the user may write).
enum class AtLink { Through, Replace };

// Returns false when anything failed; error (when given) receives why.
bool WriteReplacing(const QString& path, const QByteArray& bytes, QFileDevice::FileError* error = nullptr,
                    AtLink atLink = AtLink::Through);

// Removes the leftovers of killed replacing writes of path (files ".<name>.qm-tmp-XXXXXX" beside
// it that no live process holds); returns how many went. Call it when a file is opened for work
// (a map when it is opened); every replacing write calls it for its own target.
int RemoveStaleLeftovers(const QString& path);

// The new file of one replacing write, for writers that fill it by name (a database engine) or
// through its descriptor. Made, it is open, locked and empty; destroyed without commit(), it is
// removed and the target stays as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target, AtLink atLink = AtLink::Through);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when the new file could not be made (error() says why); also when the target's name
    // is longer than a name may be.
    bool isOpen() const { return fd_ >= 0; }
    // The new file's full path, and the target it will replace (a symbolic link followed unless
    // it is to be replaced itself).
    const QString& fileName() const { return temp_; }
    const QString& target() const { return target_; }
    // Appends bytes; false when not all of them were written.
    bool write(const QByteArray& bytes);
    // Puts the new file on disk and renames it over the target; false when anything failed, and
    // then the target is as it was.
    bool commit();
    QFileDevice::FileError error() const { return error_; }

private:
    void fail(QFileDevice::FileError error);
    void discard();

    QString target_;
    QString temp_;
    int fd_ = -1;
    QFileDevice::FileError error_ = QFileDevice::NoError;
};
