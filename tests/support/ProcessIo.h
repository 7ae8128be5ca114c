#pragma once
// What this process has read, as the system counts it: a device read without end, or a file read
// more than once, shows in the bytes read between two points of a test.
#include <QFile>

// The bytes this process has read from files, pipes and devices since it started (-1 where the
// system does not say).
inline qint64 BytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
