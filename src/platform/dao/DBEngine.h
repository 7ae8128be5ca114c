#pragma once
// The engine's own operations: opening, creating and compacting database files.
#include "Database.h"
#include "DaoTypes.h"

#include <QString>

#include <memory>

namespace dao {

// Opens a database file. A missing file raises 3024 and is never created; a file that is not a
// database (empty, text, a named pipe or a device, anything else) raises 3343. A journal beside
// the file is rolled back into it only when it is a regular file of the file's owner or of this
// user with no other name, names no other file, holds nothing that shows it cannot be this file's,
// and this user can roll it back (write the file and the journal, and remove the journal). A file
// in write-ahead-log mode has SQLite make its log; one found beside it is used only while it holds
// nothing, and its index only as a journal's entry would be. Anything else there raises 3051
// naming it (and what rolling it back needs, and who can), at the opening or at a later read, and
// is neither read nor changed.
std::unique_ptr<Database> OpenDatabase(const QString& path);
// The same; with readOnly the file is opened for reading only, and every write through it raises.
std::unique_ptr<Database> OpenDatabase(const QString& path, bool readOnly);
// Creates a new, empty database file; raises 3204 when the file exists.
std::unique_ptr<Database> CreateDatabase(const QString& path, const QString& locale = QLatin1String(dbLangGeneral),
                                         int options = 0);
// Writes a compacted copy of source to destination, which must not exist or must be an empty
// file. On failure nothing is left at destination, nor a journal beside it, and source is untouched.
void CompactDatabase(const QString& source, const QString& destination,
                     const QString& locale = QLatin1String(dbLangGeneral), int options = 0);
// Nothing is held between calls, so there is nothing to free or refresh.
inline void Idle(int = 0) {}

// Forces a file's data, or a folder's entries, to disk; false when that could not be done.
bool FlushToDisk(const QString& path);

} // namespace dao
