#pragma once
// The definition of one table: its name and fields. A definition made by CreateTableDef becomes
// a table when it is appended to the database's TableDefs; a field appended to the definition of
// a table that exists is added to that table.
#include "Connection.h"
#include "Fields.h"

#include <memory>

namespace dao {

class TableDef {
public:
    QString Name() const { return name_; }
    // The fields in column order; for a table that exists, the columns it has now.
    dao::Fields& Fields();
    // A field for Fields().Append: a name, a type (DataType) and, for texts and binaries, a size.
    std::unique_ptr<Field> CreateField(const QString& name, int type = dbText, int size = 0) const;

private:
    friend class Database;
    friend class TableDefs;

    TableDef(std::shared_ptr<detail::Connection> conn, QString name, bool exists);
    void becomeTable();

    std::shared_ptr<detail::Connection> conn_;
    QString name_;
    bool exists_ = false;
    dao::Fields fields_;
};

} // namespace dao
