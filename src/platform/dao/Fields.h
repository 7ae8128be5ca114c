#pragma once
// The fields of a recordset or a table definition, in column order, found by name without
// regard to case.
#include "Field.h"

#include <QAnyStringView>

#include <array>
#include <cstring>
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
    // By name; nullptr when there is none.
    Field* Find(QAnyStringView name) const
    {
        if (recent_) {
            const Recent& r = (*recent_)[RecentSlot(name)];
            if (r.data == name.data() && r.size == name.size() && r.bytes == name.size_bytes() && r.field
                && SameBytes(r.copy, name.data(), r.bytes))
                return r.field;
        }
        return findByHash(name);
    }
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
    Field* findByHash(QAnyStringView name) const;
    void add(std::unique_ptr<Field> field);
    void rebuildIndex();

    std::vector<std::unique_ptr<Field>> items_;
    // Open addressing over a case-folded hash of each name: a look-up by name costs one hash and
    // usually one comparison, with no allocation.
    std::vector<int> slots_;
    // Callers name fields by the same literal row after row: the field last found for a name at
    // a given address is tried first. Only ASCII names are kept (their bytes mean the same in
    // every 8-bit encoding, and a UTF-16 name differs in its byte count), and the bytes are
    // compared too, so an address reused for another text never finds a stale field.
    struct Recent {
        const void* data = nullptr;
        qsizetype size = 0;
        qsizetype bytes = 0;
        Field* field = nullptr;
        alignas(8) char copy[40];
    };
    static size_t RecentSlot(QAnyStringView name)
    {
        // Short literals lie a few bytes apart: mix every bit of the address.
        const quint64 mixed = (quint64(reinterpret_cast<quintptr>(name.data())) + quint64(name.size_bytes())) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> 56);
    }
    static bool SameBytes(const char* kept, const void* given, qsizetype bytes)
    {
        const char* g = static_cast<const char*>(given);
        qsizetype i = 0;
        for (; i + 8 <= bytes; i += 8) {
            quint64 a, b;
            std::memcpy(&a, kept + i, 8);
            std::memcpy(&b, g + i, 8);
            if (a != b)
                return false;
        }
        for (; i < bytes; ++i)
            if (kept[i] != g[i])
                return false;
        return true;
    }
    mutable std::unique_ptr<std::array<Recent, 256>> recent_; // made on first use
    std::function<void(Field&)> onAppend_;
};

} // namespace dao
