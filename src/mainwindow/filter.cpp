/*
 * Lets the user tick groups and levels in check-list rows, and hides canvas nodes and links to
 * match. The rows carry each member's key, so a click finds its member by key and flips the row's
 * check and the member's Selected together. The returned text joins the names of the selected
 * members. FilterCanvas hides a node when its level is unticked or none of its groups is ticked,
 * then sets its links from the nodes at their ends. ApplyFilter runs it over every canvas of the
 * window.
 */
#include "filter.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "UndoGroup.h"
#include "cGroups.h"
#include "cLevels.h"
#include "clsfrmMain.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QHash>
#include <QStandardItemModel>
#include <QStringList>
#include <QStringTokenizer>

namespace {
QString NameOf(const cGroup& g) { return g.GroupName; }
QString NameOf(const cLevel& l) { return l.LevelName; }

// Uses collection order with no spaces: with both selected, "Red" and "Blue" give "Red,Blue".
// Gives the empty text when nothing is selected.
template <class Collection>
QString TextOf(const Collection& members)
{
    QStringList names;
    for (const auto& m : members)
        if (m->Selected)
            names << NameOf(*m);
    return names.join(QLatin1Char(','));
}

template <class Collection>
QString Fill(QStandardItemModel& rows, const Collection& members)
{
    // Clears the rows first, so refilling does not leave duplicate rows.
    rows.clear();
    for (const auto& m : members) {
        auto* row = new QStandardItem(NameOf(*m));
        row->setData(m->Key, FilterKeyRole);
        row->setCheckable(true);
        row->setEditable(false);
        row->setCheckState(m->Selected ? Qt::Checked : Qt::Unchecked);
        rows.appendRow(row);
    }
    return TextOf(members);
}

template <class Collection>
QString Click(QStandardItemModel& rows, int row, Collection& members)
{
    // A row past the model, or a row whose key names no member, changes nothing and just gives
    // back the current text.
    QStandardItem* item = rows.item(row);
    if (!item)
        return TextOf(members);
    if (const auto member = members.Item(item->data(FilterKeyRole).toString())) {
        // The new state is the opposite of the row's check, so each click flips it.
        const bool ticked = item->checkState() != Qt::Checked;
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        member->Selected = ticked;
    }
    return TextOf(members);
}

// Whether any non-empty piece of the comma list, case-folded, satisfies ticked.
template <class Pred>
bool AnyKey(QStringView list, Pred ticked)
{
    // Skips empty pieces, so "a,,b" or a trailing comma never tests an empty key. Folding case
    // lets "Red" match the key "red".
    for (QStringView piece : QStringTokenizer(list, QLatin1Char(','), Qt::SkipEmptyParts))
        if (ticked(piece.toString().toCaseFolded()))
            return true;
    return false;
}

// Keys (case-folded) to ticks; keys that name no member are not in it.
template <class Collection>
QHash<QString, bool> Ticks(const Collection& members)
{
    QHash<QString, bool> ticks;
    // Where two keys fold to the same text, the later member's tick wins.
    for (const auto& m : members)
        ticks.insert(m->Key.toCaseFolded(), m->Selected);
    return ticks;
}

void Hide(CanvasItem& item, bool hidden)
{
    item.setHidden(hidden);
    // Clears the selection of a hidden item, so hidden items do not stay selected.
    if (hidden)
        item.setIsSelected(false);
}
}

QString LoadCombo(QStandardItemModel& rows, const cGroups& groups) { return Fill(rows, groups); }
QString LoadCombo(QStandardItemModel& rows, const cLevels& levels) { return Fill(rows, levels); }
QString ComboText(const cGroups& groups) { return TextOf(groups); }
QString ComboText(const cLevels& levels) { return TextOf(levels); }
QString ClickRow(QStandardItemModel& rows, int row, cGroups& groups) { return Click(rows, row, groups); }
QString ClickRow(QStandardItemModel& rows, int row, cLevels& levels) { return Click(rows, row, levels); }

bool NodeInGroup(QString sNodeGroup, QString sGroupText)
{
    // Both lists are case-folded, so "A,b" against "B" gives true.
    const QStringList keys = sGroupText.toCaseFolded().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return AnyKey(sNodeGroup, [&](const QString& key) { return keys.contains(key); });
}

void FilterCanvas(CanvasModel& canvas, const cGroups& groups, const cLevels& levels)
{
    const QHash<QString, bool> groupTicks = Ticks(groups);
    const QHash<QString, bool> levelTicks = Ticks(levels);
    // A key that names no member counts as ticked, so an unknown group or level never hides a
    // node.
    const auto ticked = [](const QHash<QString, bool>& ticks, const QString& key) { return ticks.value(key, true); };

    QList<CanvasNode*> decided;
    for (CanvasNode* node : canvas.Nodes()) {
        const QString group = GetTag(*node, QStringLiteral("GROUP"));
        QString level = GetTag(*node, QStringLiteral("LEVEL"));
        // A node lacking either tag keeps its visibility, and its links are not revisited here.
        if (group.isEmpty() || level.isEmpty())
            continue;
        // A node needs its level ticked and at least one of its groups ticked: GROUP "x,y" with x
        // unticked and y ticked is shown.
        const bool shown = ticked(levelTicks, std::move(level).toCaseFolded())
            && AnyKey(group, [&](const QString& key) { return ticked(groupTicks, key); });
        Hide(*node, !shown);
        decided.append(node);
    }

    // True when at least one timeline node is visible; this decides whether links to marked nodes
    // show.
    bool monthShown = false;
    for (CanvasNode* month : LocateTimelineNodes(canvas))
        monthShown = monthShown || !month->Hidden();
    // Every link at a decided node, once the nodes at both of its ends are decided.
    for (CanvasNode* node : decided)
        for (CanvasLink* link : node->AllLinks()) {
            CanvasNode* from = link->OriginNode();
            CanvasNode* to = link->DestinationNode();
            // A link between two decided nodes is visited from both ends and gets the same result
            // each time. An end that was not decided is judged by its current Hidden.
            if (to->Marked())
                Hide(*link, from->Hidden() || !monthShown);
            else if (from->Marked())
                Hide(*link, to->Hidden() || !monthShown);
            else
                Hide(*link, from->Hidden() || to->Hidden());
        }
}

void ApplyFilter(DocumentWindow& window)
{
    PassUp("ApplyFilter", [&] {
        clsfrmMain& doc = window.clsSettings();
        // The current canvas's timeline nodes are updated before the filter runs, so FilterCanvas
        // reads their new visibility when it sets the links to marked nodes.
        if (CanvasModel* current = window.CurrentCanvas()) {
            UndoSuspend quiet(*current);
            window.ShowHideTimelineNodes(current);
        }
        // Canvas positions for which AddFlow1 gives null are skipped.
        for (int i = 0; i < window.CanvasCount(); ++i)
            if (CanvasModel* canvas = window.AddFlow1(i)) {
                UndoSuspend quiet(*canvas);
                FilterCanvas(*canvas, doc.Groups(), doc.Levels());
            }
    });
}
