#pragma once
// Inside the engine: one open SQLite connection shared by a database and the objects made from
// it, its cache of prepared statements, values as the engine holds them, and the error mapping.
#include "DaoErrors.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace dao {
class Recordset;

namespace detail {

// NULL, a whole number (Yes/No as 1 or 0), a real number, a text or bytes.
using Value = std::variant<std::monostate, qint64, double, QString, QByteArray>;

Value ToValue(const QVariant& v);
QVariant ToVariant(const Value& v, int type);
// Binds a value; a text column never receives NULL, and a null text is always written as "".
// Texts and bytes are bound without a copy: the value must live until the statement has run.
void Bind(sqlite3_stmt* stmt, int index, const Value& v, bool textColumn);
void BindAll(sqlite3_stmt* stmt, const std::vector<Value>& values);
// The value of a result column of the statement's current row.
Value ColumnValue(sqlite3_stmt* stmt, int column);

// Raises the engine error that an SQLite result code stands for.
[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, const char* source);

// The watch that refuses SQLite a journal beside an opened file unless it is one it may roll
// back (DBEngine.cpp), kept while the file is open.
struct JournalWatch;
// Raises 3051 for file, naming the journal, when SQLite was refused one on this thread since the
// last call: why it could not go on.
void RaiseIfJournalRefused(const QString& file, const char* source);

class Connection {
public:
    // journals: the watch over the journals beside the file, if it has one.
    Connection(sqlite3* db, QString path, std::shared_ptr<JournalWatch> journals = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The SQLite handle; raises when the database was closed.
    sqlite3* handle(const char* source) const;
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    void close();

    // A prepared statement for one SQL statement (text after it raises), from the cache when one is idle.
    sqlite3_stmt* acquire(const QString& sql, const char* source);
    // Gives a statement back to the cache, reset and without bindings.
    void release(sqlite3_stmt* stmt, const QString& sql);
    // Runs one statement to its end with the given values bound; returns the rows changed.
    int run(const QString& sql, const std::vector<Value>& params, const char* source);

    // The open transaction levels, outermost first. A level is gone when SQLite rolled the whole
    // transaction back by itself (a full disk, an I/O error, no memory, a lock it could not get):
    // rolling it back then is no error, committing it is.
    struct Savepoint {
        QString name;
        bool live = true;
    };
    std::vector<Savepoint> savepoints;
    // Marks every level gone when SQLite holds no transaction any more.
    void checkTransaction();
    // While the levels are gone, nothing may change the database (it would be kept at once, not
    // with the transaction the caller thinks is open) and no level may begin: raises 3034 for a
    // statement that would write, or for none at all, until the levels are rolled back.
    void refuseWhileGone(sqlite3_stmt* stmt, const char* source) const;
    // Raises the engine error for a failed statement, after noting a transaction SQLite undid;
    // one that failed on a journal refused beside the file names that journal.
    [[noreturn]] void fail(int rc, const char* source);

    void attach(Recordset* rs);
    void detach(Recordset* rs);

private:
    sqlite3* db_;
    QString path_;
    std::shared_ptr<JournalWatch> journals_;
    QHash<QString, std::vector<sqlite3_stmt*>> idle_;
    std::vector<Recordset*> open_;
};

// A statement taken from the cache for one use; given back when it goes out of scope.
class Lease {
public:
    Lease(Connection& c, const QString& sql, const char* source) : c_(&c), sql_(sql), stmt_(c.acquire(sql, source)) {}
    ~Lease() { c_->release(stmt_, sql_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    Connection* c_;
    QString sql_;
    sqlite3_stmt* stmt_;
};

} // namespace detail
} // namespace dao
