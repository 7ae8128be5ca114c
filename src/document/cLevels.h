#pragma once
// The document's levels, each under its own key.
#include "KeyedCollection.h"
#include "cLevel.h"

class cLevels : public KeyedCollection<cLevel> {
public:
    // Starts with the default levels of the blank map.
    cLevels() : cLevels(true) {}
    // Starts with them, or empty.
    explicit cLevels(bool withDefaults);

    // The first level, in order, that is Selected; nullptr when none is.
    ItemPtr FirstSelectedLevel() const;
    // Adds a level for each row of the blank map's Levels table, in table order.
    void LoadDefaults();
    // A new level with a new key, added at the end; names may repeat.
    ItemPtr Create(const QString& sname, bool bSelected, OleColor lColor);
    // The level with that key or at that position; nullptr when there is none.
    ItemPtr Item(const QString& key) const { return find(key); }
    ItemPtr Item(int position) const { return at(position); }

    // The name of the first level with that key; empty for an empty key or a key of no level.
    QString LevelNameForKey(const QString& index) const;
    // The key of the first level with exactly that name; empty when there is none.
    QString KeyForLevelName(const QString& LevelName) const;
};
