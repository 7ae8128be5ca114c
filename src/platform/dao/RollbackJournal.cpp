#include "RollbackJournal.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace dao::detail {

namespace {

// The journal's own format, as SQLite writes and reads it: every header begins with these bytes.
constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

quint32 Get32(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

bool ReadAt(int fd, unsigned char* buffer, qint64 count, qint64 offset)
{
    for (qint64 done = 0; done < count;) {
        const ssize_t n = ::pread(fd, buffer + done, size_t(count - done), off_t(offset + done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

bool EndsInSuperJournalRecord(int journal, qint64 journalSize)
{
    // The record ends in the name's length, its checksum and the journal's magic.
    unsigned char tail[16];
    if (journalSize < 16 || !ReadAt(journal, tail, sizeof tail, journalSize - 16)
        || std::memcmp(tail + 8, kMagic, 8) != 0)
        return false;
    const quint32 length = Get32(tail);
    return length > 0 && length <= journalSize - 16;
}

} // namespace dao::detail
