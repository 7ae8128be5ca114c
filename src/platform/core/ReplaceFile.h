#pragma once
// Writing a file that replaces another: the bytes go to a new file beside it, which is renamed
// over the old one only once complete, so a failed write leaves the old content.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Returns false when anything failed; error (when given) receives why.
bool WriteReplacing(const QString& path, const QByteArray& bytes, QFileDevice::FileError* error = nullptr);
