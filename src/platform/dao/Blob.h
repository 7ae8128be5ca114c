#pragma once
// One binary (or text) value of a row, read or written in place a part at a time (SQLite's
// incremental blob I/O), so that a large value is never held whole. Its length is fixed: a value
// to be written is first made that long (zeroblob in SQL). The handle keeps its database open
// while it lives.
#include <QtGlobal>

#include <memory>

struct sqlite3_blob;

namespace dao {
namespace detail {
class Connection;
}

class Blob {
public:
    ~Blob();
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    // The value's length in bytes.
    qint64 Size() const;
    // length bytes from offset into buffer; the range lies inside the value.
    void Read(char* buffer, int length, qint64 offset);
    void Write(const char* buffer, int length, qint64 offset);

private:
    friend class Database;
    Blob(std::shared_ptr<detail::Connection> conn, sqlite3_blob* blob) : conn_(std::move(conn)), blob_(blob) {}

    std::shared_ptr<detail::Connection> conn_;
    sqlite3_blob* blob_;
};

} // namespace dao
