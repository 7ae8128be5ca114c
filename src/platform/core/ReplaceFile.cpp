#include "ReplaceFile.h"

#include <QSaveFile>

bool WriteReplacing(const QString& path, const QByteArray& bytes, QFileDevice::FileError* error)
{
    QSaveFile file(path);
    // The flush is checked on its own: commit() reports success even when the last buffered
    // write was cut short (a full disk).
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.commit();
    if (error)
        *error = ok ? QFileDevice::NoError : (file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error());
    return ok;
}
