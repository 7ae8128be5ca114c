/*
 * Thin wrappers over SQLite's incremental blob calls. A read or write that fails goes to the
 * owning connection's fail(), which raises an error mapped from the code.
 */
#include "Blob.h"

#include "Connection.h"

#include <sqlite3.h>

namespace dao {

namespace {
constexpr char kSource[] = "DAO.Blob";
}

Blob::~Blob() { sqlite3_blob_close(blob_); }

qint64 Blob::Size() const { return sqlite3_blob_bytes(blob_); }

void Blob::Read(char* buffer, int length, qint64 offset)
{
    const int rc = sqlite3_blob_read(blob_, buffer, length, int(offset));
    if (rc != SQLITE_OK)
        conn_->fail(rc, kSource);
}

void Blob::Write(const char* buffer, int length, qint64 offset)
{
    const int rc = sqlite3_blob_write(blob_, buffer, length, int(offset));
    if (rc != SQLITE_OK)
        conn_->fail(rc, kSource);
}

} // namespace dao
