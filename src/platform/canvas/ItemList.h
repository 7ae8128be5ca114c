#pragma once
// A list of items taken at one moment. It keeps its items alive, so a walk over it is safe while
// the walk removes items from the canvas.
#include <memory>
#include <vector>

template <class T>
class ItemList {
public:
    using Store = std::vector<std::shared_ptr<T>>;

    class iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = T*;
        iterator() = default;
        explicit iterator(typename Store::const_iterator it) : m_it(it) {}
        T* operator*() const { return m_it->get(); }
        iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++m_it;
            return old;
        }
        bool operator==(const iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const iterator& o) const { return m_it != o.m_it; }

    private:
        typename Store::const_iterator m_it;
    };

    ItemList() = default;
    explicit ItemList(Store items) : m_items(std::move(items)) {}

    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // From 0; nullptr outside the list.
    T* at(int i) const { return i >= 0 && i < Count() ? m_items[size_t(i)].get() : nullptr; }
    bool contains(const T* item) const
    {
        for (const auto& p : m_items)
            if (p.get() == item)
                return true;
        return false;
    }
    iterator begin() const { return iterator(m_items.cbegin()); }
    iterator end() const { return iterator(m_items.cend()); }

private:
    Store m_items;
};
