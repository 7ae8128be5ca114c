/*
 * Raises AppError values and turns whatever exception is being handled into one, so that handlers
 * deal with a single error type.
 */
#include "AppError.h"

#include <new>
#include <stdexcept>

void Raise(long number, const QString& description, const QString& source)
{
    throw AppError{number, source, description};
}

AppError CurrentError()
{
    try {
        // Rethrows the exception in flight so its type can be tested; this must run inside a
        // handler.
        throw;
    } catch (const AppError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return AppError{ErrNo::OutOfMemory, {}, QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        return AppError{ErrNo::InternalError, {}, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return AppError{ErrNo::InternalError, {}, QStringLiteral("Internal error")};
    }
}
