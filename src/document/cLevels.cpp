/*
 * Builds and searches the level collection. LoadDefaults turns each row of the blank map's Levels
 * table into a level through Create, which files it under the key the level got when it was made.
 */
#include "cLevels.h"

#include "blankmap.h"
#include "dao.h"

cLevels::cLevels(bool withDefaults)
{
    if (withDefaults)
        LoadDefaults();
}

cLevels::ItemPtr cLevels::FirstSelectedLevel() const
{
    return first([](const cLevel& l) { return l.Selected; });
}

void cLevels::LoadDefaults()
{
    ForEachBlankMapRow(QStringLiteral("Levels"), [this](dao::Recordset& rs) {
        Create(rs.Fields("Level").Text(), rs.Fields("Selected").Bool(), OleColor(rs.Fields("Colour").Long()));
    });
}

cLevels::ItemPtr cLevels::Create(const QString& sname, bool bSelected, OleColor lColor)
{
    auto l = std::make_shared<cLevel>();
    l->LevelName = sname;
    l->Selected = bSelected;
    l->Color = lColor;
    // The collection key is read from the new level itself, so Item(key) and the level's Key field
    // always agree.
    addItem(l->Key, l);
    return l;
}

QString cLevels::LevelNameForKey(const QString& index) const
{
    if (index.isEmpty())
        return {};
    const ItemPtr l = first([&](const cLevel& x) { return x.Key == index; });
    return l ? l->LevelName : QString();
}

QString cLevels::KeyForLevelName(const QString& LevelName) const
{
    // There is no empty test here, so an empty name finds the first level whose name is empty.
    const ItemPtr l = first([&](const cLevel& x) { return x.LevelName == LevelName; });
    return l ? l->Key : QString();
}
