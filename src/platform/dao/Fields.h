#pragma once
// The fields of a recordset or a table definition, in column order, found by name without
// regard to case.
#include "Field.h"

#include <QAnyStringView>

#include <functional>
#include <memory>
#include <vector>

namespace dao {

class Fields {
public:
    int Count() const { return int(items_.size()); }
    // By position from 0; raises 3265 when there is none.
    Field& Item(int index) const;
    // By name; raises 3265 when there is none.
    Field& Item(QAnyStringView name) const
    {
        if (Field* f = Find(name))
            return *f;
        NotFound(name);
    }
    // By name; nullptr when there is none. A field found stays valid as long as its recordset or
    // table definition: loops take it once, before the loop.
    Field* Find(QAnyStringView name) const;
    // Adds a field made by CreateField; for a table that exists the column is added to it.
    void Append(std::unique_ptr<Field> field);

    class iterator {
    public:
        using value_type = Field;
        using difference_type = std::ptrdiff_t;
        explicit iterator(std::vector<std::unique_ptr<Field>>::const_iterator it) : it_(it) {}
        Field& operator*() const { return **it_; }
        Field* operator->() const { return it_->get(); }
        iterator& operator++()
        {
            ++it_;
            return *this;
        }
        bool operator==(const iterator& o) const { return it_ == o.it_; }

    private:
        std::vector<std::unique_ptr<Field>>::const_iterator it_;
    };
    iterator begin() const { return iterator(items_.begin()); }
    iterator end() const { return iterator(items_.end()); }

private:
    friend class Recordset;
    friend class TableDef;

    [[noreturn]] static void NotFound(QAnyStringView name);
    void add(std::unique_ptr<Field> field);
    void rebuildIndex();

    std::vector<std::unique_ptr<Field>> items_;
    // Open addressing over a case-folded hash of each name: a look-up by name costs one hash and
    // usually one comparison, with no allocation.
    std::vector<int> slots_;
    std::function<void(Field&)> onAppend_;
};

} // namespace dao
