#pragma once
// The error numbers of the database engine, in one place, and how the engine raises an error:
// an AppError whose Source names the engine's object ("DAO.Recordset"...).
#include "AppError.h"

#include <QString>

namespace dao {

// The numbers callers test or see.
namespace Err {
constexpr long General = 3000;
constexpr long UpdateWithoutEdit = 3020;
constexpr long NoCurrentRecord = 3021;
constexpr long Duplicate = 3022;
constexpr long FileNotFound = 3024;
constexpr long DiskFull = 3026;
constexpr long ReadOnly = 3027;
constexpr long NoTransaction = 3034;
constexpr long DiskError = 3043;
constexpr long Damaged = 3049;
constexpr long CannotOpen = 3051;
constexpr long TooFewParameters = 3061;
constexpr long SyntaxError = 3075;
constexpr long NoSuchTable = 3078;
constexpr long TableExists = 3010;
constexpr long TextAfterStatement = 3142;
constexpr long FieldTooSmall = 3163;
constexpr long FieldDefinedTwice = 3191;
constexpr long DatabaseExists = 3204;
constexpr long InvalidOperation = 3219;
constexpr long Locked = 3260;
constexpr long NoFieldDefined = 3264;
constexpr long ItemNotFound = 3265;
constexpr long RequiredField = 3314;
constexpr long RuleViolation = 3317;
constexpr long NotADatabase = ErrNo::NotADatabase;
constexpr long ObjectInvalid = 3420;
constexpr long InvalidUseOfNull = ErrNo::InvalidUseOfNull;
constexpr long TypeMismatch = ErrNo::TypeMismatch;
}

namespace detail {
[[noreturn]] void RaiseError(long number, const QString& description, const char* source);
// Raises number with the engine's one text for it; for the errors whose text names nothing
// particular (no current record, read-only, invalid operation...).
[[noreturn]] void RaiseError(long number, const char* source);
} // namespace detail

} // namespace dao
