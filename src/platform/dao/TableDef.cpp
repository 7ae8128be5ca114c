#include "TableDef.h"

#include <sqlite3.h>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.TableDef";
}

TableDef::TableDef(std::shared_ptr<detail::Connection> conn, QString name, bool exists)
    : conn_(std::move(conn)), name_(std::move(name))
{
    if (exists)
        becomeTable();
}

void TableDef::becomeTable()
{
    exists_ = true;
    // The hook captures this, so it runs against this definition's name and connection for as long
    // as it lives.
    fields_.onAppend_ = [this](Field& f) {
        conn_->run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteName(name_), ColumnDefinition(f.name_, f.type_, f.size_)),
                   {}, kSource);
    };
}

dao::Fields& TableDef::Fields()
{
    if (!exists_)
        return fields_;
    detail::Lease lease(*conn_, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), kSource);
    sqlite3_stmt* s = lease.get();
    sqlite3_bind_text16(s, 1, name_.utf16(), int(name_.size() * sizeof(char16_t)), SQLITE_STATIC);
    bool added = false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        // Columns already listed are skipped, so Field objects handed out earlier stay the same; a
        // column dropped from the table is not removed here.
        if (fields_.Find(name))
            continue;
        int size = 0;
        const int type = TypeOfDeclared(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))), &size);
        fields_.items_.push_back(std::unique_ptr<Field>(new Field(name, type, size)));
        added = true;
    }
    if (rc != SQLITE_DONE)
        conn_->fail(sqlite3_reset(s), kSource);
    if (added)
        fields_.rebuildIndex();
    return fields_;
}

std::unique_ptr<Field> TableDef::CreateField(const QString& name, int type, int size) const
{
    // A size of zero or less takes the size TypeOfDeclared reads back from the type's declaration.
    if (size <= 0)
        TypeOfDeclared(DeclaredType(type, size), &size);
    return std::unique_ptr<Field>(new Field(name, type, size));
}

} // namespace dao
