#pragma once
// The tables of a database, in the order they were made, found by name without regard to case.
#include "TableDef.h"

#include <memory>
#include <vector>

namespace dao {

class TableDefs {
public:
    int Count();
    // By position from 0, or by name; raises 3265 when there is none.
    TableDef& Item(int index);
    TableDef& Item(const QString& name);
    // By name; nullptr when there is none.
    TableDef* Find(const QString& name);
    // Makes the table a definition from CreateTableDef describes.
    void Append(std::unique_ptr<TableDef> def);
    // Removes the table.
    void Delete(const QString& name);
    void Refresh();

    std::vector<TableDef*>::const_iterator begin()
    {
        Refresh();
        return current_.cbegin();
    }
    std::vector<TableDef*>::const_iterator end() const { return current_.cend(); }

private:
    friend class Database;
    explicit TableDefs(std::shared_ptr<detail::Connection> conn) : conn_(std::move(conn)) {}

    std::shared_ptr<detail::Connection> conn_;
    // Every definition handed out stays alive as long as the database, so references stay good.
    std::vector<std::unique_ptr<TableDef>> all_;
    std::vector<TableDef*> current_;
};

} // namespace dao
