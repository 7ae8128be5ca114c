/*
 * Keeps the node groups, each under its own GUID key rather than its name, so two groups may share
 * a name. Built with defaults, the collection fills itself through Create from the Groups table of
 * the blank map. Name and key lookups both go through convertList, which is given the field to
 * match and the field to return.
 */
#include "cGroups.h"

#include "blankmap.h"
#include "dao.h"

#include <QStringList>

cGroups::cGroups(bool withDefaults)
{
    if (withDefaults)
        LoadDefaults();
}

cGroups::ItemPtr cGroups::FirstSelectedGroup() const
{
    return first([](const cGroup& g) { return g.Selected; });
}

void cGroups::LoadDefaults()
{
    ForEachBlankMapRow(QStringLiteral("Groups"),
                       [this](dao::Recordset& rs) { Create(rs.Fields("Group").Text(), rs.Fields("Selected").Bool()); });
}

cGroups::ItemPtr cGroups::Create(const QString& sname, bool bSelected)
{
    auto g = std::make_shared<cGroup>();
    g->GroupName = sname;
    g->Selected = bSelected;
    addItem(g->Key, g);
    return g;
}

QString cGroups::GroupNameForKey(const QString& index) const
{
    return convertList(index, [](const cGroup& g) { return g.Key; }, [](const cGroup& g) { return g.GroupName; });
}

QString cGroups::KeyForGroupName(const QString& GroupName) const
{
    return convertList(GroupName, [](const cGroup& g) { return g.GroupName; }, [](const cGroup& g) { return g.Key; });
}
