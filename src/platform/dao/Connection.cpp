/*
 * Converts values between QVariant, the Value variant and SQLite parameters and columns, and maps
 * SQLite result codes to application error numbers. It also manages one open database: it caches
 * prepared statements by SQL text through acquire and release, closes the recordsets opened from
 * it, and marks savepoints dead once the engine ends a transaction on its own. Every SQLite
 * failure passes through fail(), which updates the savepoint state before raising.
 */
#include "Connection.h"

#include "AppError.h"
#include "DaoTypes.h"
#include "Recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace dao::detail {

Value ToValue(const QVariant& v)
{
    // A null QString is kept as a text rather than Null, so it is bound as an empty string.
    if (v.isNull() && v.metaType().id() != QMetaType::QString)
        return std::monostate{};
    switch (v.metaType().id()) {
    // Booleans are stored as 0 or 1.
    case QMetaType::Bool: return qint64(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return qint64(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    case QMetaType::QByteArray: return v.toByteArray();
    case QMetaType::QString: return v.toString();
    default: return v.toString();
    }
}

QVariant ToVariant(const Value& v, int type)
{
    // Index 0 is std::monostate and gives an invalid QVariant; indexes 1 to 4 are the types named
    // in the std::get calls.
    switch (v.index()) {
    case 1: {
        const qint64 n = std::get<qint64>(v);
        if (type == dbBoolean)
            return QVariant(n != 0);
        // Values that fit come back as int, so 5 is an int and 3000000000 a qint64.
        if (n >= INT_MIN && n <= INT_MAX)
            return QVariant(int(n));
        return QVariant(n);
    }
    case 2: return QVariant(std::get<double>(v));
    case 3: return QVariant(std::get<QString>(v));
    case 4: return QVariant(std::get<QByteArray>(v));
    default: return QVariant();
    }
}

// Every buffer is bound SQLITE_STATIC, so the bound value must outlive the stepping of the
// statement.
void Bind(sqlite3_stmt* stmt, int index, const Value& v, bool textColumn)
{
    switch (v.index()) {
    case 1: sqlite3_bind_int64(stmt, index, std::get<qint64>(v)); break;
    case 2: sqlite3_bind_double(stmt, index, std::get<double>(v)); break;
    case 3: {
        const QString& s = std::get<QString>(v);
        // An empty string is bound as a zero-length text and not as NULL.
        if (s.isEmpty())
            sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
        else
            sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_STATIC);
        break;
    }
    case 4: {
        const QByteArray& b = std::get<QByteArray>(v);
        // Likewise, an empty byte array becomes a zero-length blob.
        if (b.isEmpty())
            sqlite3_bind_zeroblob(stmt, index, 0);
        else
            sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC);
        break;
    }
    default:
        // With textColumn a missing value becomes an empty text; BindAll always passes false, so
        // it binds NULL.
        if (textColumn)
            sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
        else
            sqlite3_bind_null(stmt, index);
    }
}

void BindAll(sqlite3_stmt* stmt, const std::vector<Value>& values)
{
    const int wanted = sqlite3_bind_parameter_count(stmt);
    // Too many values raise the same error as too few.
    if (int(values.size()) != wanted)
        RaiseError(Err::TooFewParameters,
                   QStringLiteral("The statement takes %1 values; %2 were given.").arg(wanted).arg(values.size()),
                   "DAO.Database");
    for (int i = 0; i < wanted; ++i)
        Bind(stmt, i + 1, values[size_t(i)], false);
}

Value ColumnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        const int n = sqlite3_column_bytes(stmt, column);
        // A zero-length blob gives a non-null empty QByteArray, which keeps it apart from NULL.
        return n > 0 ? QByteArray(p, n) : QByteArray("");
    }
    default: return std::monostate{};
    }
}

void RaiseError(long number, const QString& description, const char* source)
{
    Raise(number, description, QString::fromLatin1(source));
}

void RaiseError(long number, const char* source)
{
    const char* text = "Unexpected error in the database engine.";
    switch (number) {
    case Err::ObjectInvalid: text = "Object invalid or no longer set."; break;
    case Err::ReadOnly: text = "Cannot update. Database or object is read-only."; break;
    case Err::UpdateWithoutEdit: text = "Update or CancelUpdate without AddNew or Edit."; break;
    case Err::NoCurrentRecord: text = "No current record."; break;
    case Err::InvalidOperation: text = "Invalid operation."; break;
    case Err::InvalidUseOfNull: text = "Invalid use of Null"; break;
    case Err::TypeMismatch: text = "Type mismatch"; break;
    case Err::NoTransaction: text = "You tried to commit or rollback a transaction without first beginning a transaction."; break;
    case Err::ItemNotFound: text = "Item not found in this collection."; break;
    case Err::NoFieldDefined: text = "No field defined--cannot append TableDef or Index."; break;
    case Err::TextAfterStatement: text = "Characters found after end of SQL statement."; break;
    case ErrNo::InvalidProcedureCall: text = "Invalid procedure call or argument"; break;
    }
    RaiseError(number, QString::fromLatin1(text), source);
}

void RaiseSqlite(sqlite3* db, int rc, const char* source)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    long number = Err::General;
    // The low byte is the primary code of an extended code. SQLITE_CONSTRAINT_UNIQUE lands on
    // SQLITE_CONSTRAINT here and is then told apart by the full rc.
    switch (rc & 0xFF) {
    case SQLITE_NOTADB: number = Err::NotADatabase; break;
    case SQLITE_CORRUPT: number = Err::Damaged; break;
    case SQLITE_CANTOPEN: number = Err::CannotOpen; break;
    case SQLITE_FULL: number = Err::DiskFull; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: number = Err::Locked; break;
    case SQLITE_READONLY: number = Err::ReadOnly; break;
    case SQLITE_NOMEM: number = ErrNo::OutOfMemory; break;
    case SQLITE_IOERR: number = Err::DiskError; break;
    case SQLITE_TOOBIG: number = Err::FieldTooSmall; break;
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_ROWID)
            number = Err::Duplicate;
        else if (rc == SQLITE_CONSTRAINT_NOTNULL)
            number = Err::RequiredField;
        else
            number = Err::RuleViolation;
        break;
    default:
        // Codes with no match are told apart by the message text only.
        if (message.startsWith(QLatin1String("no such table")))
            number = Err::NoSuchTable;
        else if (message.startsWith(QLatin1String("no such column")))
            number = Err::TooFewParameters;
        else if (message.contains(QLatin1String("syntax error")))
            number = Err::SyntaxError;
        else if (message.contains(QLatin1String("already exists")))
            number = Err::TableExists;
    }
    RaiseError(number, message, source);
}

namespace {
// True when the text holds no statement: blanks, semicolons and comments only.
bool OnlyCommentsIn(sqlite3* db, const char* text, const char* end)
{
    // Each remaining piece is prepared. A piece that prepares without error but yields no
    // statement holds only blanks, semicolons or comments. "SELECT 1; -- x" leaves " -- x", which
    // gives no statement, so the result is true.
    while (text && text < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, text, int(end - text), &stmt, &tail);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK || stmt)
            return false;
        // A tail that does not move forward would loop forever, so it ends the scan.
        if (!tail || tail <= text)
            return true;
        text = tail;
    }
    return true;
}
}

Connection::Connection(sqlite3* db, QString path, std::shared_ptr<JournalWatch> journals)
    : db_(db), path_(std::move(path)), journals_(std::move(journals))
{
}

Connection::~Connection() { close(); }

sqlite3* Connection::handle(const char* source) const
{
    if (!db_)
        RaiseError(Err::ObjectInvalid, source);
    return db_;
}

void Connection::close()
{
    if (!db_)
        return;
    // Closing a database closes what was opened from it.
    const auto open = open_;
    // Iterates a copy so that open_ may change while each recordset closes.
    for (Recordset* rs : open)
        rs->Close();
    // Autocommit off means a transaction is open; it is rolled back and the savepoints dropped
    // with it.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    savepoints.clear();
    for (auto& list : idle_)
        for (sqlite3_stmt* s : list)
            sqlite3_finalize(s);
    idle_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    journals_.reset();
}

sqlite3_stmt* Connection::acquire(const QString& sql, const char* source)
{
    sqlite3* db = handle(source);
    auto it = idle_.find(sql);
    // A statement idle under the same text is reused and leaves the cache while in use.
    if (it != idle_.end() && !it->empty()) {
        sqlite3_stmt* s = it->back();
        it->pop_back();
        return s;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    // On failure any half-made statement is finalized before fail() raises.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, source);
    }
    // One statement per call: anything after it other than blanks, semicolons and comments is refused.
    if (!OnlyCommentsIn(db, tail, text.constData() + text.size())) {
        sqlite3_finalize(stmt);
        RaiseError(Err::TextAfterStatement, source);
    }
    // Comments alone yield no statement; this is checked after the tail so trailing text is
    // reported first.
    if (!stmt)
        RaiseError(Err::SyntaxError, QStringLiteral("The statement is empty."), source);
    return stmt;
}

void Connection::release(sqlite3_stmt* stmt, const QString& sql)
{
    if (!stmt)
        return;
    // Statements are kept per text; texts made up at run time (table names) stay few, but the
    // cache is bounded all the same.
    if (!db_ || (idle_.size() >= 512 && !idle_.contains(sql))) {
        sqlite3_finalize(stmt);
        return;
    }
    // Resetting and clearing bindings lets the next user start fresh and drops references to
    // SQLITE_STATIC buffers.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    idle_[sql].push_back(stmt);
}

int Connection::run(const QString& sql, const std::vector<Value>& params, const char* source)
{
    Lease lease(*this, sql, source);
    sqlite3_stmt* s = lease.get();
    // Writes are refused before binding once the transaction has been lost.
    refuseWhileGone(s, source);
    BindAll(s, params);
    int rc;
    // Rows are stepped through and discarded.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    // sqlite3_reset returns the statement's error code, which is then mapped.
    if (rc != SQLITE_DONE)
        fail(sqlite3_reset(s), source);
    return sqlite3_changes(db_);
}

void Connection::checkTransaction()
{
    // Savepoints still recorded while the engine reports autocommit mean the engine rolled back on
    // its own, so every savepoint is marked dead.
    if (db_ && !savepoints.empty() && sqlite3_get_autocommit(db_))
        for (Savepoint& s : savepoints)
            s.live = false;
}

void Connection::refuseWhileGone(sqlite3_stmt* stmt, const char* source) const
{
    // Only read-only statements may run after that; a null statement counts as a write.
    if (!savepoints.empty() && !savepoints.back().live && (!stmt || !sqlite3_stmt_readonly(stmt)))
        RaiseError(Err::NoTransaction,
                   QStringLiteral("The transaction was rolled back after an earlier error; roll it back before going on."),
                   source);
}

void Connection::fail(int rc, const char* source)
{
    // Runs first, so the lost transaction is recorded even though the call below raises.
    checkTransaction();
    RaiseIfJournalRefused(path_, source);
    // handle() raises ObjectInvalid instead when the database is already closed.
    RaiseSqlite(handle(source), rc, source);
}

void Connection::attach(Recordset* rs) { open_.push_back(rs); }

void Connection::detach(Recordset* rs) { open_.erase(std::remove(open_.begin(), open_.end(), rs), open_.end()); }

} // namespace dao::detail
