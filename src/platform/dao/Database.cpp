/*
 * Wraps a shared SQLite connection as a database: running statements with bound values, opening
 * recordsets and blobs over the same connection, and nesting transactions as named savepoints. The
 * savepoints live in a stack on the connection. BeginTrans pushes a level, CommitTrans releases
 * and pops it, and Rollback undoes and pops it. Several methods call conn_->handle even where they
 * never use its result. Transaction pairs a BeginTrans in its constructor with a Rollback in its
 * destructor unless Commit has run.
 */
#include "Database.h"

#include "AppError.h"
#include "DaoTypes.h"

#include <sqlite3.h>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.Database";

// Converts each parameter in turn, so the nth value stays paired with the nth "?".
std::vector<detail::Value> ValuesOf(const QVariantList& params)
{
    std::vector<detail::Value> values;
    values.reserve(size_t(params.size()));
    for (const QVariant& p : params)
        values.push_back(detail::ToValue(p));
    return values;
}
}

Database::Database(std::shared_ptr<detail::Connection> conn) : conn_(conn), tableDefs_(conn) {}

// Closes the shared connection even while recordsets or blobs opened from it still hold a
// reference to it.
Database::~Database() { Close(); }

QString Database::Name() const
{
    conn_->handle(kSource);
    return conn_->path();
}

void Database::Close() { conn_->close(); }

void Database::Execute(const QString& sql, int options) { Execute(sql, QVariantList(), options); }

void Database::Execute(const QString& sql, const QVariantList& params, int)
{
    // Keeps the count the run reports, for RecordsAffected to return later.
    affected_ = conn_->run(sql, ValuesOf(params), kSource);
}

void Database::ExecuteScript(const QString& script)
{
    sqlite3* db = conn_->handle(kSource);
    conn_->refuseWhileGone(nullptr, kSource);
    const QByteArray text = script.toUtf8();
    // sqlite3_exec runs the statements of the script one after another and stops at the first that
    // fails. No values can be bound here, which is why a script must take none.
    const int rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        conn_->fail(sqlite3_extended_errcode(db), kSource);
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& source, const QVariantList& params)
{
    conn_->handle(kSource);
    QString name = source.trimmed();
    // "[Orders]" is looked up as Orders. "[Order Details]" still holds a space after the brackets
    // are stripped, so it is run as SQL, brackets and all.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // Only a single word with no whitespace is looked up among the table definitions; anything
    // else is run as a statement.
    const bool oneWord = !name.isEmpty() && !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('\n'))
                         && !name.contains(QLatin1Char('\t')) && !name.contains(QLatin1Char('\r'));
    const TableDef* table = oneWord ? tableDefs_.Find(name) : nullptr;
    if (table) {
        // A table by name: the rows it holds now, in stored order, updatable.
        const QString quoted = QuoteName(table->Name());
        // The rowid comes first under Recordset::RowidName so the recordset can find the row it
        // edits. The second query fixes the set of rows at opening.
        const QString rows = QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY rowid").arg(QLatin1String(Recordset::RowidName), quoted);
        const QString rowids = QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted);
        // The params are not used for a table opened by name.
        return std::unique_ptr<Recordset>(new Recordset(conn_, rows, {}, rowids));
    }
    return std::unique_ptr<Recordset>(new Recordset(conn_, source, ValuesOf(params)));
}

qint64 Database::LastInsertedRow() const { return sqlite3_last_insert_rowid(conn_->handle(kSource)); }

std::unique_ptr<Blob> Database::OpenBlob(const QString& table, const QString& column, qint64 row, bool write)
{
    sqlite3* db = conn_->handle(kSource);
    {
        // typeof is read first so that a missing row raises NoCurrentRecord and a number raises
        // TypeMismatch before sqlite3_blob_open. The lease sits in its own scope so its statement
        // is given back before the blob opens.
        detail::Lease lease(*conn_, QStringLiteral("SELECT typeof(%1) FROM %2 WHERE rowid=?").arg(QuoteName(column), QuoteName(table)),
                            kSource);
        sqlite3_bind_int64(lease.get(), 1, row);
        const int rc = sqlite3_step(lease.get());
        if (rc == SQLITE_DONE)
            detail::RaiseError(Err::NoCurrentRecord, kSource);
        if (rc != SQLITE_ROW)
            conn_->fail(sqlite3_reset(lease.get()), kSource);
        const QByteArray kind(reinterpret_cast<const char*>(sqlite3_column_text(lease.get(), 0)));
        if (kind == "null")
            return nullptr;
        // Text is accepted as well as blob.
        if (kind != "blob" && kind != "text")
            detail::RaiseError(Err::TypeMismatch, kSource);
    }
    sqlite3_blob* blob = nullptr;
    // Always opens in the main database. sqlite3_blob_open takes plain table and column names, so
    // they are passed unquoted.
    const int rc = sqlite3_blob_open(db, "main", table.toUtf8().constData(), column.toUtf8().constData(), row, write ? 1 : 0, &blob);
    if (rc != SQLITE_OK) {
        // sqlite3_blob_close on a handle that never opened (null) does nothing.
        sqlite3_blob_close(blob);
        conn_->fail(rc, kSource);
    }
    return std::unique_ptr<Blob>(new Blob(conn_, blob));
}

std::unique_ptr<TableDef> Database::CreateTableDef(const QString& name)
{
    conn_->handle(kSource);
    return std::unique_ptr<TableDef>(new TableDef(conn_, name, false));
}

void Database::BeginTrans()
{
    conn_->handle(kSource);
    conn_->checkTransaction();
    conn_->refuseWhileGone(nullptr, kSource);
    // Names number by depth: the first level is qm_tx1 and a level begun inside it is qm_tx2. A
    // name is used again once its level is popped.
    const QString name = QStringLiteral("qm_tx%1").arg(conn_->savepoints.size() + 1);
    conn_->run(QStringLiteral("SAVEPOINT ") + name, {}, kSource);
    // Pushed only after SAVEPOINT succeeds, so a failure leaves the stack as it was.
    conn_->savepoints.push_back({name});
}

detail::Connection::Savepoint& Database::innermost()
{
    conn_->handle(kSource);
    conn_->checkTransaction();
    if (conn_->savepoints.empty())
        detail::RaiseError(Err::NoTransaction, kSource);
    return conn_->savepoints.back();
}

void Database::CommitTrans(int)
{
    const detail::Connection::Savepoint& level = innermost();
    // The level stays open when the commit fails: the caller rolls it back.
    if (!level.live)
        detail::RaiseError(Err::NoTransaction,
                           QStringLiteral("The transaction was rolled back after an earlier error; nothing of it was saved."),
                           kSource);
    // RELEASE of an inner savepoint folds its changes into the enclosing level; RELEASE of the
    // outermost one commits.
    conn_->run(QStringLiteral("RELEASE ") + level.name, {}, kSource);
    conn_->savepoints.pop_back();
}

void Database::Rollback()
{
    // A copy, so the name and the live flag as they stood before the runs below are kept; the
    // catch then checks the stack's own entry again.
    const detail::Connection::Savepoint level = innermost();
    if (level.live) {
        try {
            // ROLLBACK TO undoes the level's changes but leaves the savepoint open, hence the
            // RELEASE after it.
            conn_->run(QStringLiteral("ROLLBACK TO ") + level.name, {}, kSource);
            conn_->run(QStringLiteral("RELEASE ") + level.name, {}, kSource);
        } catch (const AppError&) {
            // Failing to roll back, SQLite may have undone the whole transaction instead.
            if (conn_->savepoints.back().live)
                throw;
        }
    }
    // Popped whether the level was live or not, so each Rollback closes exactly one level.
    conn_->savepoints.pop_back();
}

int Database::TransactionLevel() const { return int(conn_->savepoints.size()); }

Transaction::~Transaction()
{
    // Errors are swallowed because this destructor may run while another exception is unwinding
    // the scope.
    if (!done_) {
        try {
            db_.Rollback();
        } catch (...) {
            // The error that ended the scope is the one that matters.
        }
    }
}

void Transaction::Commit(int options)
{
    db_.CommitTrans(options);
    // Set only after CommitTrans returns, so a commit that raises still leaves the destructor to
    // roll the level back.
    done_ = true;
}

} // namespace dao
