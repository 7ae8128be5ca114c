#pragma once
// Field types and options of the database engine, and how each field type is written as an
// SQLite column.
#include "DaoErrors.h"

#include <QString>

namespace dao {

enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3, // 16-bit
    dbLong = 4,    // 32-bit
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10, // up to 255 characters
    dbLongBinary = 11,
    dbMemo = 12, // long text
    dbDecimal = 20,
};

// Execute: raise when the statement fails (every failure raises; the option is accepted for callers
// that name it).
constexpr int dbFailOnError = 128;
// CommitTrans: the data is on disk before the call returns (always so here).
constexpr int dbForceOSFlush = 1;
// Idle options; the engine holds no locks or caches between calls, so Idle has nothing to do.
constexpr int dbFreeLocks = 1;
constexpr int dbRefreshCache = 8;
// CreateDatabase and CompactDatabase take a locale text and a version option; texts always
// compare without regard to case and the file format is SQLite's, so both are accepted as given.
inline constexpr char dbLangGeneral[] = ";LANGID=0x0409;CP=1252;COUNTRY=0";
constexpr int dbVersion30 = 32;

// The declared SQLite type of a column of this type ("VARCHAR(38)", "BOOLEAN", "BLOB"...).
QString DeclaredType(int type, int size);
// The field type and size a declared SQLite type stands for.
int TypeOfDeclared(const QString& declared, int* size = nullptr);
// Text and long text: stored as text, compared without regard to case, never NULL.
bool IsTextType(int type);
// A whole column definition for CREATE TABLE and ALTER TABLE ... ADD COLUMN: text columns are
// NOT NULL DEFAULT '' COLLATE NOCASE, Yes/No columns NOT NULL DEFAULT 0.
QString ColumnDefinition(const QString& name, int type, int size);
// A name quoted for SQL, whatever characters it holds.
QString QuoteName(const QString& name);

} // namespace dao
