#pragma once
// Small helpers shared by the engine and document tests.
#include "AppError.h"
#include "FailureHelpers.h"
#include "dao.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>
#include <unistd.h>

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
                     && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK
                     && sqlite3_changes(db) > 0;
    sqlite3_close(db);
    return ran && QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

// Gives the file (a link itself, not what it names) to another user; false where this process may
// not, as where it is not the superuser's.
inline bool GiveToAnotherUser(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}
