#pragma once
// What slice editing decides before a window moves anything: where each slice of the edited
// list comes from, and where the map's own hyperlinks then point. Slices move whole, each with
// its tab key, so a hyperlink names its slice by the same key after any reorder.
#include "cSlice.h"

#include <QList>
#include <QString>
#include <QStringList>

class cHyperlinks;

// One slice of the rebuilt window, in tab order: the tab it had before (from 0), or -1 for a
// slice new from the editor; and its caption.
struct SlicePlace {
    int from = -1;
    QString name;
    bool operator==(const SlicePlace&) const = default;
};

// The slice list editor's result against the window's tab keys (in tab order). Deleted rows are
// dropped unread; the others must hold the positions 0 to n-1 once each (n at least 1), and a
// row's key must name one tab, no two rows the same. Anything else raises 5: nothing may move
// on a list that does not describe the slices.
QList<SlicePlace> PlanSlices(const QList<cSlice>& rows, const QStringList& tabKeys);

// Hyperlinks into this map follow their slice: one whose slice stays takes the slice's new tab
// number; one whose slice is gone points nowhere (no key, tab 0), never at another slice.
// Hyperlinks to other maps and those naming no tab of the list are left as they are.
void FollowSlices(cHyperlinks& hyperlinks, const QStringList& tabKeys, const QList<SlicePlace>& plan);
