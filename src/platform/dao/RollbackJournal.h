#pragma once
// What SQLite reads from a rollback journal beside a database file when it rolls the journal
// back, read here first from the very descriptor SQLite is then given, so that a journal that is
// not the file's own is refused before SQLite acts on it. Nothing but the journal is read.
#include <QtGlobal>

namespace dao::detail {

// True when the journal ends in the record SQLite writes for a commit across several files: the
// name of another file, which rolling the journal back would open, read and remove.
bool EndsInSuperJournalRecord(int journal, qint64 journalSize);

} // namespace dao::detail
