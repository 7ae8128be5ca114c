#pragma once
// The one door to map files: asking the user for one, remembering the folder chosen last, and
// opening a map file (made afresh from the blank map when asked) with its tables brought up to
// the present layout.
#include <QString>

#include <memory>

namespace dao {
class Database;
}

// The folder of the last map file chosen in GetMapFile, with a trailing "/"; "" until then.
QString LastPath();

// Asks for a map file with the save dialog (save true) or the open dialog, starting in the
// folder chosen last (the documents folder the first time). The chosen path, or "" on cancel.
// The save dialog asks before a file is replaced, unless the caller asks itself.
QString GetMapFile(bool save, bool askToReplace = true);

// Removes what killed saves of the map file left beside it: their new files, which no live save
// holds any more (ReplaceFile.h), and the journals SQLite kept beside those.
void RemoveMapLeftovers(const QString& path);

// Opens the map file at path. An empty path is first asked for (GetMapFile with the new flag)
// and the caller's variable receives the choice. With bNew the file is made afresh as a copy of
// the blank map; the copy replaces what was at path only once it is complete. Every open adds
// the columns older files lack, all in one step.
// Returns nothing when no file was chosen or the file is no database at all (3343). A database
// of another program, or a map of a newer version, is refused with an error and left untouched;
// every other error passes up unchanged. What killed saves of the map left beside it goes first.
std::unique_ptr<dao::Database> OpenMapDatabase(QString& path, bool bNew);
