#pragma once
// A file attached to a node, linked by its path or embedded in the map file.
#include <QString>

#include <memory>

namespace dao {
class Database;
}

class cAttachment {
public:
    QString Filename; // the file; for an embedded file after a load, its extracted copy
    bool Embed = false;
    QString Node; // key of the node it is attached to
    QString Key;  // the collection key
    // An embedded file read from a map: its extracted copy, and the map file (kept open) and row
    // that hold the bytes it was made from, which a save takes when the copy is gone or could not
    // be made. After a save, the file saved.
    QString Extracted;
    std::shared_ptr<dao::Database> Source;
    qint64 SourceRow = 0;
    // No copy could be made: Filename is no file of its bytes (it may name any file of the user's),
    // and while it is unchanged a save takes the bytes from Source alone.
    bool Unextracted = false;
};
