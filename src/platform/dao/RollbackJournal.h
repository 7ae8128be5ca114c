#pragma once
// What SQLite reads from a rollback journal beside a database file when it rolls the journal
// back, read here first from the very descriptor SQLite is then given, so that a journal that is
// not the file's own is refused before SQLite acts on it. Nothing but the journal is read.
#include <QByteArray>
#include <QString>

namespace dao::detail {

// True when the journal ends in the record SQLite writes for a commit across several files: the
// name of another file, which rolling the journal back would open, read and remove.
bool EndsInSuperJournalRecord(int journal, qint64 journalSize);

// Why the journal cannot belong to the database file whose first 100 bytes and size are given,
// or nothing where it may. Only what any transaction of the file, cut short at any moment, leaves
// on disk is relied on: until its journal is finalized a file is never made smaller than it was
// (unless a page size was changed with it), and its first page is only ever written whole, with
// the change counter the transaction found or one more.
QString WhyNotJournalOf(int journal, qint64 journalSize, const QByteArray& fileHeader, qint64 fileSize);

} // namespace dao::detail
