/*
 * Keeps every TableDef ever handed out in all_, and on each query rebuilds current_ from
 * sqlite_master in rowid order, reusing the definition already held for each table. Definitions of
 * vanished tables stay alive, marked as not existing. Append and Delete change the schema, then
 * refresh.
 */
#include "TableDefs.h"

#include <sqlite3.h>

#include <algorithm>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.TableDefs";

[[noreturn]] void NotFound(const QString& what)
{
    detail::RaiseError(Err::ItemNotFound, QStringLiteral("Item not found in this collection: %1.").arg(what), kSource);
}
}

void TableDefs::Refresh()
{
    // The backslash escapes the underscore, which LIKE otherwise matches to any one character, so
    // only names starting with "sqlite_" are left out.
    detail::Lease lease(*conn_,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                                       "ESCAPE '\\' ORDER BY rowid"),
                        kSource);
    sqlite3_stmt* s = lease.get();
    std::vector<TableDef*> now;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        TableDef* found = nullptr;
        // Matching is exact here, unlike Find, and only a definition still marked existing is
        // reused: a table dropped and made again gets a new definition.
        for (auto& def : all_)
            if (def->exists_ && def->name_ == name)
                found = def.get();
        if (!found) {
            all_.push_back(std::unique_ptr<TableDef>(new TableDef(conn_, name, true)));
            found = all_.back().get();
        }
        now.push_back(found);
    }
    if (rc != SQLITE_DONE)
        conn_->fail(sqlite3_reset(s), kSource);
    // A definition absent from this pass is marked gone, so its Fields call no longer reads the
    // schema.
    for (auto& def : all_)
        if (std::find(now.begin(), now.end(), def.get()) == now.end())
            def->exists_ = false;
    current_ = std::move(now);
}

int TableDefs::Count()
{
    Refresh();
    return int(current_.size());
}

TableDef& TableDefs::Item(int index)
{
    Refresh();
    if (index < 0 || index >= int(current_.size()))
        NotFound(QString::number(index));
    return *current_[size_t(index)];
}

TableDef* TableDefs::Find(const QString& name)
{
    Refresh();
    for (TableDef* def : current_)
        if (def->name_.compare(name, Qt::CaseInsensitive) == 0)
            return def;
    return nullptr;
}

TableDef& TableDefs::Item(const QString& name)
{
    if (TableDef* def = Find(name))
        return *def;
    NotFound(name);
}

void TableDefs::Append(std::unique_ptr<TableDef> def)
{
    if (!def || def->exists_)
        detail::RaiseError(Err::ObjectInvalid, kSource);
    if (def->fields_.Count() == 0)
        detail::RaiseError(Err::NoFieldDefined, kSource);
    // Find ignores case, so a name differing only in case counts as taken.
    if (Find(def->name_))
        detail::RaiseError(Err::TableExists, QStringLiteral("Table '%1' already exists.").arg(def->name_), kSource);
    QString columns;
    for (Field& f : def->fields_) {
        if (!columns.isEmpty())
            columns += QLatin1String(", ");
        columns += ColumnDefinition(f.Name(), f.Type(), f.Size());
    }
    conn_->run(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteName(def->name_), columns), {}, kSource);
    // The connection is set before becomeTable, so fields appended later alter this database.
    def->conn_ = conn_;
    def->becomeTable();
    all_.push_back(std::move(def));
    Refresh();
}

void TableDefs::Delete(const QString& name)
{
    TableDef& def = Item(name);
    conn_->run(QStringLiteral("DROP TABLE %1").arg(QuoteName(def.name_)), {}, kSource);
    Refresh();
}

} // namespace dao
