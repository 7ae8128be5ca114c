#pragma once
// The document's groups, each under its own key.
#include "KeyedCollection.h"
#include "cGroup.h"

#include <QStringList>

class cGroups : public KeyedCollection<cGroup> {
public:
    // Starts with the default groups of the blank map.
    cGroups() : cGroups(true) {}
    // Starts with them, or empty.
    explicit cGroups(bool withDefaults);

    // The first group, in order, that is Selected; nullptr when none is.
    ItemPtr FirstSelectedGroup() const;
    // Adds a group for each row of the blank map's Groups table, in table order.
    void LoadDefaults();
    // A new group with a new key, added at the end; names may repeat.
    ItemPtr Create(const QString& sname, bool bSelected);
    // The group with that key or at that position; nullptr when there is none.
    ItemPtr Item(const QString& key) const { return find(key); }
    ItemPtr Item(int position) const { return at(position); }

    // The names of the groups whose keys the comma list holds, joined by commas; keys that name no
    // group are left out. Keys compare exactly.
    QString GroupNameForKey(const QString& index) const;
    // The keys of the first groups bearing the names of the comma list, joined by commas; names
    // that match no group are left out. Names compare exactly.
    QString KeyForGroupName(const QString& GroupName) const;

private:
    // Each part of the comma list turned into the wanted text of the first group whose matched
    // text equals it exactly; parts that no group matches are left out; "" for an empty list.
    template <class Matched, class Wanted>
    QString convertList(const QString& list, Matched matched, Wanted wanted) const
    {
        if (list.isEmpty())
            return {};
        QStringList out;
        for (const QString& part : list.split(QLatin1Char(',')))
            if (ItemPtr g = first([&](const cGroup& x) { return matched(x) == part; }))
                out << wanted(*g);
        return out.join(QLatin1Char(','));
    }
};
