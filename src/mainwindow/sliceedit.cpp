/*
 * Turns the slice editor's rows into a plan indexed by new tab position, refusing any list that
 * does not describe the slices, then retargets the map's own hyperlinks by that plan. PlanSlices
 * must run first. FollowSlices only reads its result: it matches each link's tab key to its old
 * tab, then finds the planned slot that came from there.
 */
#include "sliceedit.h"

#include "AppError.h"
#include "cHyperlinks.h"

#include <QSet>

namespace {
[[noreturn]] void Refuse(const QString& why)
{
    Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The edited slice list cannot be used: ") + why);
}
}

QList<SlicePlace> PlanSlices(const QList<cSlice>& rows, const QStringList& tabKeys)
{
    QList<const cSlice*> kept;
    for (const cSlice& row : rows)
        if (!row.bDeleted)
            kept.append(&row);
    if (kept.isEmpty())
        Refuse(QStringLiteral("it holds no slice"));

    QList<SlicePlace> plan(kept.size());
    // placed catches a position given twice; taken catches two rows that name the same old tab.
    QList<bool> placed(kept.size(), false);
    QSet<int> taken;
    for (const cSlice* row : kept) {
        const int at = row->iIndex;
        if (at < 0 || at >= kept.size() || placed[at])
            Refuse(QStringLiteral("position %1 is outside 0 to %2 or given twice").arg(at).arg(kept.size() - 1));
        placed[at] = true;
        SlicePlace& place = plan[at];
        place.name = row->SliceName;
        if (row->Key.isEmpty())
            continue;
        place.from = int(tabKeys.indexOf(row->Key));
        if (place.from < 0)
            Refuse(QStringLiteral("the key %1 names no slice").arg(row->Key));
        if (taken.contains(place.from))
            Refuse(QStringLiteral("the key %1 is given twice").arg(row->Key));
        taken.insert(place.from);
    }
    return plan;
}

void FollowSlices(cHyperlinks& hyperlinks, const QStringList& tabKeys, const QList<SlicePlace>& plan)
{
    for (const auto& link : hyperlinks) {
        if (!link->Map.isEmpty() || link->SliceKey.isEmpty())
            continue;
        const int from = int(tabKeys.indexOf(link->SliceKey));
        if (from < 0)
            continue;
        int to = -1;
        // Example: keys {a, b, c} and plan froms {2, -1, 0}. A link to c (from 2) matches slot 0
        // and gets Slice 1; a link to b (from 1) matches no slot and is cleared.
        for (int i = 0; i < plan.size(); ++i)
            if (plan[i].from == from)
                to = i;
        if (to < 0) {
            link->SliceKey.clear();
            link->Slice = 0;
        } else {
            link->Slice = short(to + 1);
        }
    }
}
