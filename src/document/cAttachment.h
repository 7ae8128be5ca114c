#pragma once
// A file attached to a node, linked by its path or embedded in the map file.
#include <QByteArray>
#include <QString>

class cAttachment {
public:
    QString Filename; // the file; for an embedded file after a load, its extracted copy
    bool Embed = false;
    QString Node; // key of the node it is attached to
    QString Key;  // the collection key
    // An embedded file read from a map: its extracted copy and the bytes it was made from, which
    // a save takes when the copy is gone.
    QString Extracted;
    QByteArray Data;
};
