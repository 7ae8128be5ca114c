/*
 * Walks the rows of one prepared SQLite statement forward and lets rows of a single base table be
 * added or edited. The constructor binds the values, steps to the first row and describes the
 * result columns as Fields. MoveFirst resets and steps again, and MoveNext steps on. A table
 * opened by name is fixed: its rowids are read once at opening, and step() passes over any row not
 * among them. AddNew and Edit start a set of pending values that Fields write through setPending.
 * Update builds or reuses an INSERT or UPDATE for the fields set, then keeps edited values so the
 * row reads them until the cursor moves.
 */
#include "Recordset.h"

#include <sqlite3.h>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.Recordset";

// The name of a first column that carries the rowid: our own, or "rowid" itself (which a table
// with an INTEGER PRIMARY KEY gives that column's name instead).
bool IsRowidName(const char* name)
{
    // sqlite3_stricmp compares without regard to case, so "ROWID" also matches.
    return name && (sqlite3_stricmp(name, Recordset::RowidName) == 0 || sqlite3_stricmp(name, "rowid") == 0);
}
}

Recordset::Recordset(std::shared_ptr<detail::Connection> conn, const QString& sql, std::vector<detail::Value> params,
                     const QString& rowsSql)
    : conn_(std::move(conn)), sql_(sql), params_(std::move(params)), fixed_(!rowsSql.isEmpty())
{
    // The rowid list is read to its end before the main statement starts, so count_ is known at
    // once and PercentPosition needs no counting query.
    if (fixed_) {
        detail::Lease lease(*conn_, rowsSql, kSource);
        sqlite3_stmt* s = lease.get();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            rows_.push_back(sqlite3_column_int64(s, 0));
        if (rc != SQLITE_DONE)
            conn_->fail(sqlite3_reset(s), kSource);
        count_ = qint64(rows_.size());
    }
    stmt_ = conn_->acquire(sql_, kSource);
    try {
        detail::BindAll(stmt_, params_);
        step();
        describeColumns();
    } catch (...) {
        // A constructor that throws never runs its destructor, so the statement goes back to the
        // connection here before rethrowing.
        conn_->release(stmt_, sql_);
        stmt_ = nullptr;
        throw;
    }
    // An empty result is at both BOF and EOF.
    bof_ = eof_;
    // Handed to the connection only once it is fully built.
    conn_->attach(this);
}

Recordset::~Recordset() { Close(); }

detail::Connection& Recordset::conn(const char* source) const
{
    if (!conn_ || !stmt_)
        detail::RaiseError(Err::ObjectInvalid, source);
    return *conn_;
}

void Recordset::step()
{
    // position_ counts up from -1, so the first row is position 0. A failing step takes the count
    // back.
    ++position_;
    for (;;) {
        // Once every listed rowid has been met, the statement is not stepped any further.
        if (fixed_ && next_ >= rows_.size()) {
            eof_ = true;
            return;
        }
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            eof_ = true;
            return;
        }
        if (rc != SQLITE_ROW) {
            --position_;
            conn_->fail(sqlite3_reset(stmt_), kSource);
        }
        eof_ = false;
        if (!fixed_)
            return;
        // Both run in stored order: rows of the set that are gone are passed over, and so are
        // rows added since.
        const qint64 id = sqlite3_column_int64(stmt_, 0);
        // Both sequences ascend. With rows_ {1,4,7} and statement rows 1,2,5,7: 1 is returned, 2
        // and 5 are passed over (row 4 is gone), 7 is returned, and the next step ends the set.
        while (next_ < rows_.size() && rows_[next_] < id)
            ++next_;
        if (next_ < rows_.size() && rows_[next_] == id) {
            ++next_;
            return;
        }
    }
}

void Recordset::describeColumns()
{
    // Read after the first step: a statement prepared before the table changed is prepared again
    // by then, with the columns the table has now.
    const int n = sqlite3_column_count(stmt_);
    int first = 0;
    // The rowid column is not made a field; it is kept as rowidColumn_ for Edit and Update.
    if (n > 0 && IsRowidName(sqlite3_column_name(stmt_, 0))) {
        rowidColumn_ = 0;
        first = 1;
    }
    QString table;
    bool oneTable = n > first;
    for (int c = first; c < n; ++c) {
        const char* declared = sqlite3_column_decltype(stmt_, c);
        int size = 0;
        // A column with no declared type, such as an expression, is read as text.
        const int type = declared ? TypeOfDeclared(QString::fromUtf8(declared), &size) : dbText;
        std::unique_ptr<Field> f(new Field(QString::fromUtf8(sqlite3_column_name(stmt_, c)), type, size));
        f->rs_ = this;
        f->column_ = c;
        f->index_ = int(fields_.items_.size());
        // An expression has no table or origin. Such a column, or columns from two tables, leave
        // table_ empty, and AddNew and Edit then raise ReadOnly.
        const char* t = sqlite3_column_table_name(stmt_, c);
        const char* origin = sqlite3_column_origin_name(stmt_, c);
        if (!t || !origin) {
            oneTable = false;
        } else {
            const QString name = QString::fromUtf8(t);
            if (table.isEmpty())
                table = name;
            else if (table != name)
                oneTable = false;
            f->origin_ = QString::fromUtf8(origin);
        }
        // Passed to Bind for each value Update writes to this column.
        textColumn_.push_back(IsTextType(type) ? 1 : 0);
        fields_.items_.push_back(std::move(f));
    }
    fields_.rebuildIndex();
    // A recordset's fields come from its statement, so appending one always raises before it is
    // added.
    fields_.onAppend_ = [](Field&) {
        detail::RaiseError(Err::InvalidOperation, kSource);
    };
    if (oneTable)
        table_ = table;
    const size_t count = fields_.items_.size();
    // One pending slot per field, all NULL and unset.
    pending_.assign(count, std::monostate{});
    set_.assign(count, 0);
}

bool Recordset::Eof() const
{
    conn(kSource);
    return eof_;
}

bool Recordset::Bof() const
{
    conn(kSource);
    return bof_;
}

void Recordset::MoveFirst()
{
    conn(kSource);
    mode_ = Mode::None;
    // Reset starts the statement over, but the fixed rowid list is not read again, so rows added
    // since opening stay out. Pending values left in set_ are ignored while mode_ is None and
    // cleared by the next AddNew or Edit.
    sqlite3_reset(stmt_);
    position_ = -1;
    next_ = 0;
    // Positions count again from the start, so values written by Update are forgotten.
    editedPosition_ = -1;
    step();
    bof_ = eof_;
    if (eof_)
        detail::RaiseError(Err::NoCurrentRecord, kSource);
}

void Recordset::MoveNext()
{
    conn(kSource);
    if (eof_)
        detail::RaiseError(Err::NoCurrentRecord, kSource);
    mode_ = Mode::None;
    step();
}

double Recordset::PercentPosition()
{
    detail::Connection& c = conn(kSource);
    // A negative count_ means the rows have not been counted yet.
    if (count_ < 0) {
        // The statement's own text, without what follows it; the line break ends a comment at its end.
        QString inner = QString::fromUtf8(sqlite3_sql(stmt_)).trimmed();
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        // Counts by wrapping the statement as a subquery bound to the same values. The count is
        // then kept, so rows added later do not change it.
        detail::Lease lease(c, QStringLiteral("SELECT COUNT(*) FROM (%1\n)").arg(inner), kSource);
        detail::BindAll(lease.get(), params_);
        if (sqlite3_step(lease.get()) != SQLITE_ROW)
            c.fail(sqlite3_reset(lease.get()), kSource);
        count_ = sqlite3_column_int64(lease.get(), 0);
    }
    if (count_ <= 0)
        return 0.0;
    // With 10 rows, the first row (position 0) gives 10 and the last row (position 9) gives 100.
    if (eof_ || position_ + 1 >= count_)
        return 100.0;
    return double(position_ + 1) * 100.0 / double(count_);
}

dao::Fields& Recordset::Fields()
{
    conn(kSource);
    return fields_;
}

const QString& Recordset::baseTable(const char* source) const
{
    if (table_.isEmpty())
        detail::RaiseError(Err::ReadOnly, source);
    return table_;
}

void Recordset::AddNew()
{
    conn(kSource);
    baseTable(kSource);
    // Drops any values set before, so a new row starts with nothing set.
    CancelUpdate();
    mode_ = Mode::Adding;
}

void Recordset::Edit()
{
    conn(kSource);
    baseTable(kSource);
    if (rowidColumn_ < 0)
        detail::RaiseError(Err::ReadOnly, kSource);
    row(kSource);
    CancelUpdate();
    mode_ = Mode::Editing;
}

void Recordset::CancelUpdate()
{
    for (size_t i = 0; i < set_.size(); ++i)
        if (set_[i]) {
            pending_[i] = std::monostate{};
            set_[i] = 0;
        }
    mode_ = Mode::None;
}

void Recordset::setPending(int field, detail::Value v)
{
    conn(kSource);
    if (mode_ == Mode::None)
        detail::RaiseError(Err::UpdateWithoutEdit, kSource);
    pending_[size_t(field)] = std::move(v);
    set_[size_t(field)] = 1;
}

const detail::Value* Recordset::overriddenValue(int field) const
{
    // On a row being added, a field not set reads NULL rather than the value in the statement's
    // current row.
    static const detail::Value none;
    if (mode_ != Mode::None && set_[size_t(field)])
        return &pending_[size_t(field)];
    if (mode_ == Mode::Adding)
        return &none;
    // The statement still holds the old values, so what Update wrote to this row is read from
    // edited_ until the cursor moves.
    if (editedPosition_ == position_ && !eof_ && editedSet_[size_t(field)])
        return &edited_[size_t(field)];
    return nullptr;
}

sqlite3_stmt* Recordset::noRow(const char* source) const
{
    conn(source);
    // Raises in every case, after first checking the recordset is open.
    detail::RaiseError(Err::NoCurrentRecord, source);
}

void Recordset::Update()
{
    detail::Connection& c = conn(kSource);
    if (mode_ == Mode::None)
        detail::RaiseError(Err::UpdateWithoutEdit, kSource);
    const size_t n = set_.size();
    bool any = false;
    for (unsigned char s : set_)
        any = any || s;
    // An Edit with nothing set writes nothing and just ends the edit.
    if (mode_ == Mode::Editing && !any) {
        mode_ = Mode::None;
        return;
    }
    // Rows written one after another usually set the same fields: their statement is kept.
    if (!write_ || writeMode_ != mode_ || writeSet_ != set_) {
        // The kept statement is reused only when the mode and the exact fields set match: setting
        // Name on row after row reuses it, while setting Name and Age prepares a new one.
        if (write_)
            c.release(write_, writeSql_);
        write_ = nullptr;
        QString sql;
        if (mode_ == Mode::Adding) {
            QString names, marks;
            for (size_t i = 0; i < n; ++i) {
                if (!set_[i])
                    continue;
                if (!names.isEmpty()) {
                    names += QLatin1Char(',');
                    marks += QLatin1Char(',');
                }
                names += QuoteName(fields_.items_[i]->origin_);
                marks += QLatin1Char('?');
            }
            // An AddNew with no field set inserts a row of column defaults.
            sql = any ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QuoteName(table_), names, marks)
                      : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(table_));
        } else {
            QString assignments;
            for (size_t i = 0; i < n; ++i) {
                if (!set_[i])
                    continue;
                if (!assignments.isEmpty())
                    assignments += QLatin1Char(',');
                // Columns are named by their origin in the base table, so an alias in the SELECT
                // makes no difference.
                assignments += QuoteName(fields_.items_[i]->origin_) + QLatin1String("=?");
            }
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(QuoteName(table_), assignments);
        }
        write_ = c.acquire(sql, kSource);
        writeSql_ = sql;
        writeSet_ = set_;
        writeMode_ = mode_;
    }
    c.refuseWhileGone(write_, kSource);
    // Values bind to the "?" marks in field order, the order in which the statement was built; for
    // an edit, the rowid takes the last mark.
    int k = 1;
    for (size_t i = 0; i < n; ++i)
        if (set_[i])
            detail::Bind(write_, k++, pending_[i], textColumn_[i]);
    // The rowid comes from the current row of the reading statement.
    if (mode_ == Mode::Editing)
        sqlite3_bind_int64(write_, k, sqlite3_column_int64(stmt_, rowidColumn_));
    const int rc = sqlite3_step(write_);
    // Reset and cleared before the check, so the kept statement is ready for the next row even
    // after a failure. The reset's code carries the error.
    const int reset = sqlite3_reset(write_);
    sqlite3_clear_bindings(write_);
    if (rc != SQLITE_DONE)
        c.fail(reset, kSource);

    if (mode_ == Mode::Editing) {
        // Edited values belong to one position: editing another row starts a fresh set.
        if (editedPosition_ != position_) {
            edited_.assign(n, std::monostate{});
            editedSet_.assign(n, 0);
            editedPosition_ = position_;
        }
        for (size_t i = 0; i < n; ++i)
            if (set_[i]) {
                edited_[i] = pending_[i];
                editedSet_[i] = 1;
            }
    }
    // Ends the add or edit and clears the pending values.
    CancelUpdate();
}

void Recordset::Close()
{
    // conn_ is reset at the end of Close, so a second call, such as the one from the destructor,
    // returns here.
    if (!conn_)
        return;
    if (write_)
        conn_->release(write_, writeSql_);
    write_ = nullptr;
    if (stmt_)
        conn_->release(stmt_, sql_);
    stmt_ = nullptr;
    conn_->detach(this);
    conn_.reset();
}

} // namespace dao
