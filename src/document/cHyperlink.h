#pragma once
// A node's hyperlink: to a slice of this map, or to a slice of another map file.
#include <QString>

class cHyperlink {
public:
    QString Node;     // key of the node that carries it
    QString Map;      // path of the target map; empty for this map
    short Slice = 0;  // this map: the target tab counted from 1; another map: its slice index from 0
    QString DestNode; // a target node's key, carried through the file only
    QString Key;      // the collection key: the carrying node's key
    QString SliceKey; // tab key of the target slice in this map, or empty
};
