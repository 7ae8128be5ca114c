#pragma once
// A zip archive made in memory with libzip: entries are collected in order and packed at once.
#include <QByteArray>
#include <QList>
#include <QString>

class ZipWriter {
public:
    // Compressed entries are deflated, the others stored (pictures are compressed already).
    void add(const QString& name, const QByteArray& data, bool compress = true);
    // The archive's bytes; raises AppError when libzip fails.
    QByteArray finish() const;

private:
    struct Entry {
        QString Name;
        QByteArray Data;
        bool Compress;
    };
    QList<Entry> m_entries;
};
