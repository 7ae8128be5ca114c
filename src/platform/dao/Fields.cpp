/*
 * Keeps a collection's fields in order, with an open-addressed index over them for
 * case-insensitive look-up by name. Each add rebuilds the whole index. Find probes from a folded
 * hash until it meets an empty slot, letting SameName settle each candidate. Append refuses a null
 * or duplicate field and calls the owner's onAppend_ hook before adding.
 */
#include "Fields.h"

#include "Connection.h"


namespace dao {

namespace {

// Case-folds ASCII and leaves every other character out, so the same name hashes alike in any
// encoding; the comparison after the hash settles the rest.
template <class Char>
size_t FoldHash(const Char* p, qsizetype n)
{
    // Non-ASCII characters are skipped, so "Größe" hashes the same from UTF-16, Latin-1 or UTF-8,
    // with only G, r and e counting.
    size_t h = 1469598103934665603ull;
    for (qsizetype i = 0; i < n; ++i) {
        // Widened through the unsigned type of Char so a char above 0x7F does not sign-extend.
        auto c = static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(p[i]));
        if (c >= 0x80)
            continue;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Names are nearly always ASCII: compare those by folding ASCII letters, anything else in full.
bool SameName(QAnyStringView name, const QString& field)
{
    const ushort* f = field.utf16();
    const qsizetype n = field.size();
    const int r = name.visit([&](auto v) -> int {
        using V = decltype(v);
        // The units counted can differ, UTF-8 bytes against UTF-16 units, so unequal lengths may
        // still be the same name. Only empty against non-empty is settled here.
        if (v.size() != n)
            return v.size() == 0 || n == 0 ? 0 : -1; // lengths differ: maybe not in full Unicode, ask below
        for (qsizetype i = 0; i < n; ++i) {
            unsigned a;
            if constexpr (std::is_same_v<V, QStringView>)
                a = v.utf16()[i];
            else
                a = static_cast<unsigned char>(v.data()[i]);
            unsigned b = f[i];
            // Any non-ASCII unit on either side hands the comparison to QAnyStringView::compare.
            if (a >= 0x80 || b >= 0x80)
                return -1;
            if (a >= 'A' && a <= 'Z')
                a += 'a' - 'A';
            if (b >= 'A' && b <= 'Z')
                b += 'a' - 'A';
            if (a != b)
                return 0;
        }
        // 1 means equal, 0 different, and -1 undecided, which falls through to the full Unicode
        // comparison.
        return 1;
    });
    if (r >= 0)
        return r == 1;
    return QAnyStringView::compare(name, field, Qt::CaseInsensitive) == 0;
}

size_t FoldHash(QAnyStringView s)
{
    return s.visit([](auto v) -> size_t {
        using V = decltype(v);
        if constexpr (std::is_same_v<V, QStringView>)
            return FoldHash(v.utf16(), v.size());
        else
            return FoldHash(v.data(), v.size());
    });
}

} // namespace

Field& Fields::Item(int index) const
{
    if (index < 0 || index >= Count())
        detail::RaiseError(Err::ItemNotFound, "DAO.Fields");
    return *items_[size_t(index)];
}

Field* Fields::Find(QAnyStringView name) const
{
    if (slots_.empty())
        return nullptr;
    const size_t mask = slots_.size() - 1;
    // The mask works because the slot count is a power of two. rebuildIndex leaves at least half
    // the slots empty, so every probe reaches -1 or a match.
    for (size_t i = FoldHash(name) & mask;; i = (i + 1) & mask) {
        const int at = slots_[i];
        if (at < 0)
            return nullptr;
        Field* f = items_[size_t(at)].get();
        if (SameName(name, f->name_))
            return f;
    }
}

void Fields::NotFound(QAnyStringView name)
{
    detail::RaiseError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection: %1.").arg(name.toString()), "DAO.Fields");
}

void Fields::Append(std::unique_ptr<Field> field)
{
    if (!field)
        detail::RaiseError(Err::ObjectInvalid, "DAO.Fields");
    // Names compare without regard to case, so "ID" and "id" count as the same field.
    if (Find(field->Name()))
        detail::RaiseError(Err::FieldDefinedTwice,
                           QStringLiteral("Cannot define field '%1' more than once.").arg(field->Name()), "DAO.Fields");
    // The hook runs before the add, so when it raises the collection stays unchanged.
    if (onAppend_)
        onAppend_(*field);
    add(std::move(field));
}

void Fields::add(std::unique_ptr<Field> field)
{
    items_.push_back(std::move(field));
    rebuildIndex();
}

void Fields::rebuildIndex()
{
    size_t n = 8;
    // At least twice as many slots as fields, in powers of two from 8: 3 fields give 8 slots, 5
    // fields give 16.
    while (n < items_.size() * 2)
        n *= 2;
    slots_.assign(n, -1);
    const size_t mask = n - 1;
    for (size_t k = 0; k < items_.size(); ++k) {
        size_t i = FoldHash(QAnyStringView(items_[k]->name_)) & mask;
        while (slots_[i] >= 0) {
            // The first of two equal names keeps answering to that name.
            i = (i + 1) & mask;
        }
        // A slot holds a position in items_; -1 marks an empty one.
        slots_[i] = int(k);
    }
}

} // namespace dao
