#pragma once
// The rows of a table or of a SELECT statement, read one at a time, and the adding and editing
// of rows.
//
// A table opened by name gives its rows in stored order, and exactly the rows it held when it was
// opened: a row added meanwhile (through this recordset or any other way) is not part of the walk,
// so a loop that adds a row for each row it reads ends; a row deleted meanwhile is passed over.
// A statement gives its rows in the order it asks for (statements that read a table in stored
// order end their ORDER BY with rowid) and reads them as it goes: whether a row added meanwhile
// to a table it reads shows up is not defined, so a loop that adds rows walks a table by name.
//
// A statement recordset whose columns all come from one table can add rows to it; it can edit
// rows when its first column is that table's rowid, which is then not one of its fields: write
// "SELECT rowid AS qm_rowid, * FROM ..." (a plain "rowid" takes the name of a table's INTEGER
// PRIMARY KEY column, which then would be a field as well).
//
// A Field taken from a recordset stays valid until the recordset closes and always reads the
// current row: loops take the fields they read once, before the loop.
#include "Connection.h"
#include "Fields.h"

#include <QAnyStringView>

#include <memory>
#include <vector>

namespace dao {

class Recordset {
public:
    // The name under which a statement selects the rowid of the rows it may edit.
    static constexpr char RowidName[] = "qm_rowid";

    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // After the last row; both this and Bof for a recordset without rows.
    bool Eof() const;
    // Before the first row.
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    // How far the rows have been read: 0 without rows, 100 at the last row and after it.
    double PercentPosition();

    Field& Fields(QAnyStringView name) const
    {
        if (!stmt_)
            conn("DAO.Recordset");
        return fields_.Item(name);
    }
    dao::Fields& Fields();

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Close();

private:
    friend class Database;
    friend class Field;
    friend class detail::Connection;

    enum class Mode { None, Adding, Editing };

    // A statement's rows; with rowsSql (a statement listing rowids in the order of sql's rows),
    // the fixed set of rows that statement lists now.
    Recordset(std::shared_ptr<detail::Connection> conn, const QString& sql, std::vector<detail::Value> params,
              const QString& rowsSql = QString());

    detail::Connection& conn(const char* source) const;
    void step();
    void describeColumns();
    // A value set for the row being added or edited, or a value this row was edited to.
    const detail::Value* overridden(int field) const
    {
        if (mode_ == Mode::None && editedPosition_ != position_)
            return nullptr;
        return overriddenValue(field);
    }
    const detail::Value* overriddenValue(int field) const;
    // The statement positioned on the current row; raises 3021 when there is none.
    sqlite3_stmt* row(const char* source) const
    {
        if (stmt_ && !eof_ && position_ >= 0)
            return stmt_;
        return noRow(source);
    }
    sqlite3_stmt* noRow(const char* source) const;
    void setPending(int field, detail::Value v);
    const QString& baseTable(const char* source) const;

    std::shared_ptr<detail::Connection> conn_;
    QString sql_;
    std::vector<detail::Value> params_;
    // A table's rows as they were at open, by rowid in stored order, and the next one to read.
    bool fixed_ = false;
    std::vector<qint64> rows_;
    size_t next_ = 0;
    sqlite3_stmt* stmt_ = nullptr;
    dao::Fields fields_;
    std::vector<unsigned char> textColumn_; // per field
    int rowidColumn_ = -1;                  // hidden result column with the row's rowid
    QString table_;                         // the one table all fields come from, else empty
    bool eof_ = true;
    bool bof_ = true;
    qint64 position_ = -1;
    qint64 count_ = -1;

    Mode mode_ = Mode::None;
    std::vector<detail::Value> pending_;
    std::vector<unsigned char> set_;
    // Values the current row was edited to; reads show them until the recordset moves.
    std::vector<detail::Value> edited_;
    std::vector<unsigned char> editedSet_;
    qint64 editedPosition_ = -1;

    // The last INSERT or UPDATE statement, kept while rows set the same fields.
    sqlite3_stmt* write_ = nullptr;
    QString writeSql_;
    std::vector<unsigned char> writeSet_;
    Mode writeMode_ = Mode::None;
};

} // namespace dao
