#pragma once
// A file attached to a node, linked by its path or embedded in the map file.
#include <QString>

class cAttachment {
public:
    QString Filename; // the file; for an embedded file after a load, its extracted copy
    bool Embed = false;
    QString Node; // key of the node it is attached to
    QString Key;  // the collection key
};
