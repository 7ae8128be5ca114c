#include "RollbackJournal.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

namespace dao::detail {

namespace {

// The journal's own format, as SQLite writes and reads it: every header begins with these bytes.
constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// SQLite reads no journal shorter than its smallest sector.
constexpr qint64 kSmallestSector = 512;
// The page that holds the lock bytes, which SQLite never journals: its number ends the pages.
constexpr quint32 kLockByte = 0x40000000;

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

bool PowerOfTwoIn(quint32 value, quint32 least, quint32 most)
{
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

// What rolling the journal back would do, as far as the checks need.
struct Rollback {
    quint32 pageSize = 0;
    quint32 pagesBefore = 0; // the file's size before the change, which the rollback restores
    std::optional<quint32> firstPageCounter; // the change counter of the first page it restores
};

// Reads the journal as SQLite plays it back: header after header, each one's page records while
// their numbers and checksums hold. Nothing when SQLite would play nothing back.
std::optional<Rollback> ReadRollback(int fd, qint64 size, quint32 filePageSize)
{
    unsigned char header[28];
    if (size < kSmallestSector || !ReadAt(fd, header, sizeof header, 0) || std::memcmp(header, kMagic, 8) != 0)
        return std::nullopt;
    Rollback rollback;
    quint32 records = Get32(header + 8);
    quint32 salt = Get32(header + 12);
    rollback.pagesBefore = Get32(header + 16);
    const quint32 sector = Get32(header + 20);
    // Journals of SQLite before 3.5.8 leave the page size out: it is the file's.
    rollback.pageSize = Get32(header + 24) ? Get32(header + 24) : filePageSize;
    if (!PowerOfTwoIn(rollback.pageSize, 512, 65536) || !PowerOfTwoIn(sector, 32, 65536))
        return std::nullopt;
    const qint64 recordSize = qint64(rollback.pageSize) + 8;
    const quint32 lockPage = kLockByte / rollback.pageSize + 1;
    std::vector<unsigned char> record(size_t(recordSize), 0);
    for (qint64 at = sector;;) {
        // Written without syncing, the records run to the end of the journal.
        if (records == 0xffffffff)
            records = quint32((size - sector) / recordSize);
        for (quint32 i = 0; i < records; ++i, at += recordSize) {
            if (at + recordSize > size || !ReadAt(fd, record.data(), recordSize, at))
                return rollback;
            const quint32 page = Get32(record.data());
            if (page == 0 || page == lockPage)
                return rollback;
            if (page > rollback.pagesBefore)
                continue;
            quint32 sum = salt;
            for (qint64 k = qint64(rollback.pageSize) - 200; k > 0; k -= 200)
                sum += record[size_t(4 + k)];
            if (sum != Get32(record.data() + 4 + rollback.pageSize))
                return rollback;
            if (page == 1)
                rollback.firstPageCounter = Get32(record.data() + 4 + 24);
        }
        // The next header begins at the next sector.
        at = (at + sector - 1) / sector * sector;
        unsigned char next[16];
        if (at + sector > size || !ReadAt(fd, next, sizeof next, at) || std::memcmp(next, kMagic, 8) != 0)
            return rollback;
        records = Get32(next + 8);
        salt = Get32(next + 12);
        at += sector;
    }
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

QString WhyNotJournalOf(int journal, qint64 journalSize, const QByteArray& fileHeader, qint64 fileSize)
{
    // Only a file that begins as a database tells its page size and its change counter.
    if (fileHeader.size() < 100 || !fileHeader.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return {};
    const auto* file = reinterpret_cast<const unsigned char*>(fileHeader.constData());
    const quint32 storedPageSize = (quint32(file[16]) << 8) | quint32(file[17]);
    const quint32 filePageSize = storedPageSize == 1 ? 65536 : storedPageSize;
    if (!PowerOfTwoIn(filePageSize, 512, 65536))
        return {};
    const std::optional<Rollback> rollback = ReadRollback(journal, journalSize, filePageSize);
    if (!rollback)
        return {};
    // The counter the transaction found: its copy of the first page tells it, or, where the file
    // was empty, there was none.
    std::optional<quint32> found = rollback->firstPageCounter;
    if (!found && rollback->pagesBefore == 0)
        found = 0;
    const quint32 counter = Get32(file + 24);
    const bool counterFollows = !found || counter == *found || counter == *found + 1;
    // Only the first page tells a page size, and only a transaction that wrote it changed it.
    if (filePageSize != rollback->pageSize && (!rollback->firstPageCounter || !counterFollows))
        return QStringLiteral("it holds pages of %1 bytes, and the file's are of %2").arg(rollback->pageSize).arg(filePageSize);
    if (filePageSize == rollback->pageSize && rollback->pagesBefore > 0
        && fileSize <= qint64(rollback->pagesBefore - 1) * rollback->pageSize)
        return QStringLiteral("it was made for a file of %1 pages of %2 bytes, and the file has %3 bytes")
            .arg(rollback->pagesBefore)
            .arg(rollback->pageSize)
            .arg(fileSize);
    if (!counterFollows)
        return QStringLiteral("its copy of the file's first page is another file's");
    return {};
}

} // namespace dao::detail
