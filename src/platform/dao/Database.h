#pragma once
// An open database file.
//
// Statements are SQLite SQL, one per call, with every value bound to a "?" in the order given:
// no value is ever part of a statement's text. Text columns compare without regard to case.
#include "Blob.h"
#include "Connection.h"
#include "Recordset.h"
#include "TableDefs.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace dao {

class Database {
public:
    // Made by OpenDatabase and CreateDatabase.
    explicit Database(std::shared_ptr<detail::Connection> conn);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The full path of the file.
    QString Name() const;
    // Closes the file and the recordsets opened from it; a transaction still open is rolled back.
    void Close();

    // Runs one statement that returns no rows. Every failure raises; dbFailOnError is accepted.
    void Execute(const QString& sql, int options = 0);
    void Execute(const QString& sql, const QVariantList& params, int options = 0);
    // The rows the last Execute added, changed or removed.
    int RecordsAffected() const { return affected_; }
    // The rowid of the row the last INSERT of this database added.
    qint64 LastInsertedRow() const;
    // Runs a script of several statements that take no values (a schema, written by the program).
    void ExecuteScript(const QString& script);

    // A table by name (its rows in stored order), or a SELECT statement with its values.
    std::unique_ptr<Recordset> OpenRecordset(const QString& source, const QVariantList& params = QVariantList());

    // The value of a column of the row with that rowid, to read or (write) to overwrite in place;
    // none when it is NULL. A number there raises 13 (Type mismatch).
    std::unique_ptr<Blob> OpenBlob(const QString& table, const QString& column, qint64 row, bool write);

    dao::TableDefs& TableDefs() { return tableDefs_; }
    std::unique_ptr<TableDef> CreateTableDef(const QString& name);

    // Transactions nest: each level is a savepoint, and rolling back an outer level undoes what
    // inner levels committed. When a statement fails and SQLite rolls the whole transaction back
    // by itself (a full disk, an I/O error), every open level is gone: each is still rolled back
    // (without an error) to close it; until then committing, beginning a level and any statement
    // that would change the database raise 3034, so nothing meant for the lost transaction is
    // kept on its own.
    void BeginTrans();
    void CommitTrans(int options = 0);
    void Rollback();
    int TransactionLevel() const;

private:
    // The innermost open level; raises 3034 when there is none.
    detail::Connection::Savepoint& innermost();

    std::shared_ptr<detail::Connection> conn_;
    dao::TableDefs tableDefs_;
    int affected_ = 0;
};

// Runs a transaction for a scope: rolled back unless Commit was called.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.BeginTrans(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit(int options = 0);

private:
    Database& db_;
    bool done_ = false;
};

} // namespace dao
