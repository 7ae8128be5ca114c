#pragma once
// Reading a whole file that a user named. Only a regular file is read: a named pipe, a device, a
// socket or a folder is refused at once, before an open could wait for a writer or a read go on
// without end; a file larger than the reader's limit, a size no real file of its kind reaches, is
// refused before it is read. The descriptor is checked, not the name, so nothing can be swapped in
// between.
#include <QByteArray>
#include <QString>

// The whole file. Raises FileNotFound when nothing is at the path, and PathFileAccess saying why
// for anything but a regular file (a link counts as what it points to), for a file larger than
// maxBytes and when it cannot be read; source names the reader.
QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, const QString& source);
