#pragma once
// Small procedures the map file code shares: schema probes, adding a column, the emptiness test,
// moving whole files into and out of binary fields, and compacting a map file.
#include "AppError.h"
#include "dao.h"

#include <QString>

#include <functional>
#include <memory>

// Adds the field to the table unless the table has a field of that name.
void AddField(dao::Database& db, const QString& table, const QString& field, int type, int size = 0);

// True when the table definition or recordset has a field of that name, without regard to case.
template <class T>
bool FieldExists(T& object, const QString& name)
{
    return PassUp("FieldExists", [&] {
        for (dao::Field& f : object.Fields())
            if (f.Name().toUpper() == name.toUpper())
                return true;
        return false;
    });
}

// True when the database has a table of that name, without regard to case.
bool TableExistsDB(dao::Database& db, const QString& table);

// True for no recordset, and for one without rows (before its first and after its last row).
bool RsIsEmpty(dao::Recordset* rs);

// Appends the whole file to the binary field of the row being added or edited.
void ReadFileIntoField(const QString& path, dao::Field& field);
// Makes the field's bytes the whole content of the file. The bytes are written beside the file
// and renamed over it: a failed write leaves the old file as it was.
void WriteFileFromField(const QString& path, dao::Field& field);
// Raises for the system's error number met on path: a missing folder, a missing file (when
// reading), a refusal, a full disk (DiskFull), or any other cause in the system's words. A file
// system that can make no more files, which the system tells as a full disk, is told apart.
[[noreturn]] void RaiseSystemError(int error, const QString& path, bool reading);

// The files read below are read as the one regular-file reader reads (RegularFile.h): a named
// pipe, a device or a folder is refused at once, and a file that changes while it is read (grows,
// shrinks, is written) is refused, never cut at its length when opened.

// Makes the source file's bytes the whole content of target, written beside it and renamed over it.
void CopyFileBytes(const QString& source, const QString& target);

// Large values move between files and binary values a part at a time and are never held whole.
// make adds the value as so many zero bytes and opens it for writing.
using MakeBlob = std::function<std::unique_ptr<dao::Blob>(qint64 length)>;
// The most bytes one value holds (SQLite's limit of a value's length).
constexpr qint64 MaxValueBytes = 1000000000;
// Stores the file's bytes in the value make adds; a file longer than a value holds is refused.
void ReadFileIntoBlob(const QString& path, const MakeBlob& make);
// Stores the bytes of a value (none: no bytes) in the value make adds.
void CopyBlob(dao::Blob* from, const MakeBlob& make);
// Reads the value through to its end, a part at a time: raises where a part cannot be read (a
// damaged database file).
void ReadBlobThrough(dao::Blob* from);
// Makes path, a new file (a file or link of that name is never replaced), holding the value's
// bytes (none: no bytes); a failed write leaves no file.
void WriteFileFromBlob(const QString& path, dao::Blob* from);
// Makes the value's bytes (none: no bytes) the whole content of target, written beside it and
// renamed over it.
void CopyBlobToFile(dao::Blob* from, const QString& target);
// Writes the bytes as the whole content of path, a new or empty file written in place (a file
// of one's own that nothing else reads meanwhile); a failed write leaves no file and says why.
void WriteFileInPlace(const QString& path, const QByteArray& bytes);

// Compacts the map file, which no one may have open: a compacted copy is written beside it and
// renamed over it. The map file is never removed first; when anything fails the map stays exactly
// as it was and the failure is not reported (the map is sound, only not compacted).
void CompactDb(const QString& path);
