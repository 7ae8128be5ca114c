#pragma once
// The program's one error type and the conventions for raising and passing errors up.
#include <QString>
#include <exception>
#include <utility>

struct AppError {
    long Number = 0;
    QString Source;
    QString Description;
};

// Raises an AppError; Source names where it was raised.
[[noreturn]] void Raise(long number, const QString& description, const QString& source = {});

// Turns whatever is in flight inside a catch(...) block into an AppError
// (standard exceptions get a run-time number, AppError stays as it is).
AppError CurrentError();

// Runs body; an error leaving it gets "\r\n" + procedure appended to its Source and
// travels on. Standard exceptions become AppError on the way.
template <class F>
decltype(auto) PassUp(const char* procedure, F&& body)
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        AppError e = CurrentError();
        e.Source += QStringLiteral("\r\n") + QString::fromLatin1(procedure);
        throw e;
    }
}

// Error numbers that callers test.
namespace ErrNo {
constexpr long InvalidProcedureCall = 5;
constexpr long OutOfMemory = 7;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long InternalError = 51;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyExists = 58;
constexpr long PermissionDenied = 70;
constexpr long PathFileAccess = 75;
constexpr long PathNotFound = 76;
constexpr long ObjectNotSet = 91;
constexpr long InvalidUseOfNull = 94;
constexpr long InvalidFileFormat = 321;
constexpr long InvalidPropertyValue = 380;
constexpr long DuplicateKey = 457;
constexpr long InvalidPicture = 481;
constexpr long ItemNotFound = 3265;
constexpr long ExternalFormat = 3274; // a text file not in the expected form
constexpr long NotADatabase = 3343;
constexpr long ExceptionFilter = 10000;
constexpr long ElementNotFound = 35601;
constexpr long Registry = 26001;
constexpr long RegistryWrite = -2147194455L;
}
