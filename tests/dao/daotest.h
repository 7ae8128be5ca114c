#pragma once
// Small helpers shared by the engine and document tests.
#include "AppError.h"
#include "FailureHelpers.h"
#include "dao.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// The number of the error the call raises; 0 when it raises none.
template <class F>
long ErrorNumber(F&& call)
{
    return ErrorOf(std::forward<F>(call)).Number;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The number of rows of a table.
inline int CountRows(dao::Database& db, const QString& table)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + dao::QuoteName(table));
    return int(rs->Fields("n").Long());
}

// Runs one statement on a database file as a crash right after its writing leaves the file: the
// file holds the change, and the journal that undoes it is left beside it, for the next open to
// roll back. False when the statement could not run or no journal was left.
inline bool ChangeCutShort(const QString& path, const QString& statement)
{
    // The file system of SQLite, but for the journal, which a transaction done keeps.
    struct KeepJournals {
        static sqlite3_vfs* base() { return sqlite3_vfs_find("unix"); }
        sqlite3_vfs vfs = *base();
        KeepJournals()
        {
            vfs.zName = "keep-journals";
            vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncFolder) {
                return QByteArray(name).endsWith("-journal") ? SQLITE_OK : base()->xDelete(base(), name, syncFolder);
            };
            sqlite3_vfs_register(&vfs, 0);
        }
        ~KeepJournals() { sqlite3_vfs_unregister(&vfs); }
    } keep;
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, keep.vfs.zName)
                         == SQLITE_OK
                     && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran && QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

// Runs statements on a database file, one transaction each, as another program would; false when
// one failed.
inline bool RunAsAnotherProgram(const QString& path, const QString& statements)
{
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                         == SQLITE_OK
                     && sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// Ends a journal with the record SQLite leaves at the end of each journal of a change committed
// across several files: the name of the file that lists their journals, which rolling the journal
// back opens, reads and removes. False when the journal could not be written.
inline bool NameInJournal(const QString& journal, const QString& named)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(28);
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const auto get32 = [&](int at) {
        return at + 4 <= header.size() ? qFromBigEndian<quint32>(header.constData() + at) : 0;
    };
    const QByteArray name = QFile::encodeName(named);
    quint32 sum = 0;
    for (const char c : name)
        sum += quint32(qint32(static_cast<signed char>(c)));
    QByteArray record(4, '\0');
    // The number of the page holding the lock bytes, which no page record has.
    qToBigEndian<quint32>(0x40000000 / std::max<quint32>(get32(24), 512) + 1, record.data());
    record += name;
    for (const quint32 value : {quint32(name.size()), sum}) {
        char bytes[4];
        qToBigEndian(value, bytes);
        record.append(bytes, 4);
    }
    record += header.left(8); // the journal's magic
    return header.size() == 28 && file.write(record) == record.size();
}

// Puts a database file in write-ahead-log mode, as another program may, and leaves nothing
// beside it.
inline bool PutInWriteAheadLogMode(const QString& path)
{
    return RunAsAnotherProgram(path, QStringLiteral("PRAGMA journal_mode = WAL"))
           && !QFileInfo::exists(path + QStringLiteral("-wal")) && !QFileInfo::exists(path + QStringLiteral("-shm"));
}

// Gives the file (a link itself, not what it names) to another user (nobody, unless this process
// is nobody's); false where this process may not, as where it is not the superuser's.
inline bool GiveToAnotherUser(const QString& path)
{
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    return ::lchown(QFile::encodeName(path).constData(), other, other) == 0;
}

// Puts beside a database file the write-ahead log of a copy of it that ran one statement: a log
// SQLite would read, as of its own, into the file. False when no log was left.
inline bool LeaveWriteAheadLog(const QString& path, const QString& statement)
{
    const QString copy = path + QStringLiteral("-copy");
    if (!QFile::copy(path, copy))
        return false;
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                         == SQLITE_OK
                     && sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK
                     && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK
                     && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const bool moved = ran && QFile::rename(copy + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-shm"));
    return moved && QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

// While it lives, the process reaches files, and makes them, as another user (nobody's ids, with
// no other groups), as a colleague on a shared machine would. Only the superuser may: acting()
// tells whether it does.
class ActingAsAnotherUser {
public:
    ActingAsAnotherUser()
    {
        if (!m_superuser)
            return;
        m_groups.resize(size_t(std::max(::getgroups(0, nullptr), 0)));
        m_groups.resize(size_t(std::max(::getgroups(int(m_groups.size()), m_groups.data()), 0)));
        m_acting = ::setgroups(0, nullptr) == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~ActingAsAnotherUser()
    {
        if (!m_superuser)
            return;
        (void)::seteuid(0);
        (void)::setegid(0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }
    ActingAsAnotherUser(const ActingAsAnotherUser&) = delete;
    ActingAsAnotherUser& operator=(const ActingAsAnotherUser&) = delete;
    bool acting() const { return m_acting; }

private:
    const bool m_superuser = ::geteuid() == 0;
    std::vector<gid_t> m_groups;
    bool m_acting = false;
};
