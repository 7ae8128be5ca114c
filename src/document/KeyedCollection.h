#pragma once
// A keyed collection of shared items: insertion order, each item under a text key found without
// regard to case, and positions counted from 1.
#include "AppError.h"
#include "keys.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

template <class T>
class KeyedCollection {
public:
    using ItemPtr = std::shared_ptr<T>;

    int count() const { return int(items_.size()); }
    // Lets every item go.
    void Clear()
    {
        items_.clear();
        byKey_.clear();
    }
    // Removes the item with that key or at that position; raises when there is none.
    void Remove(const QString& key)
    {
        const auto it = byKey_.find(key.toCaseFolded());
        if (it == byKey_.end())
            RaiseMissing();
        for (auto i = items_.begin(); i != items_.end(); ++i)
            if (*i == it.value()) {
                items_.erase(i);
                break;
            }
        byKey_.erase(it);
    }
    void Remove(int position)
    {
        if (position < 1 || position > count())
            RaiseOutOfRange();
        const ItemPtr item = items_[size_t(position - 1)];
        for (auto it = byKey_.begin(); it != byKey_.end(); ++it)
            if (it.value() == item) {
                byKey_.erase(it);
                break;
            }
        items_.erase(items_.begin() + (position - 1));
    }

    // Walks the items in insertion order.
    typename std::vector<ItemPtr>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<ItemPtr>::const_iterator end() const { return items_.end(); }

protected:
    // Adds the item under key; a key already there raises 457 and adds nothing.
    void addItem(const QString& key, ItemPtr item)
    {
        const QString folded = key.toCaseFolded();
        if (byKey_.contains(folded))
            Raise(ErrNo::DuplicateKey, QStringLiteral("This key is already associated with an element of this collection"));
        byKey_.insert(folded, item);
        items_.push_back(std::move(item));
    }
    // nullptr when absent.
    ItemPtr find(const QString& key) const { return byKey_.value(key.toCaseFolded()); }
    ItemPtr at(int position) const
    {
        return position >= 1 && position <= count() ? items_[size_t(position - 1)] : nullptr;
    }
    // Raise like the platform's collection when an item is missing.
    ItemPtr get(const QString& key) const
    {
        ItemPtr item = find(key);
        if (!item)
            RaiseMissing();
        return item;
    }
    ItemPtr get(int position) const
    {
        ItemPtr item = at(position);
        if (!item)
            RaiseOutOfRange();
        return item;
    }
    // The first item, in insertion order, for which pred holds; nullptr when none does.
    template <class Pred>
    ItemPtr first(Pred pred) const
    {
        for (const ItemPtr& item : items_)
            if (pred(*item))
                return item;
        return nullptr;
    }

private:
    [[noreturn]] static void RaiseMissing()
    {
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    }
    [[noreturn]] static void RaiseOutOfRange() { Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range")); }

    std::vector<ItemPtr> items_;
    QHash<QString, ItemPtr> byKey_;
};

// A keyed collection whose items are added under a key that add makes when none is given, and
// whose Item raises for a missing key or position.
template <class T>
class AddedItems : public KeyedCollection<T> {
public:
    using typename KeyedCollection<T>::ItemPtr;

    // An empty key is replaced by a new GUID, which the caller's variable receives.
    ItemPtr add(QString& Key)
    {
        if (Key.isEmpty())
            Key = GetGUID();
        auto item = std::make_shared<T>();
        item->Key = Key;
        this->addItem(Key, item);
        return item;
    }
    ItemPtr add(const QString& Key = QString())
    {
        QString k = Key;
        return add(k);
    }
    ItemPtr Item(const QString& key) const { return this->get(key); }
    ItemPtr Item(int position) const { return this->get(position); }
    ItemPtr operator[](const QString& key) const { return Item(key); }
    ItemPtr operator[](int position) const { return Item(position); }
};
