#pragma once
// Keyed pictures that toolbars and the templates bar index into. Pictures are only ever added,
// so an index keeps its meaning for the life of the list and means the same picture in every
// window that shares it. Keys compare exactly: most are file paths, and paths keep their case.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class ImageList {
public:
    int Count() const { return int(m_icons.size()); }
    bool KeyExists(const QString& key) const { return m_index.contains(key); }
    // The index (from 0) of the picture under the key; -1 when there is none.
    int KeyIndex(const QString& key) const { return m_index.value(key, -1); }
    QString Key(int index) const;
    // The picture at the index, or under the key; a null icon when there is none.
    QIcon Icon(int index) const;
    QIcon Icon(const QString& key) const { return Icon(KeyIndex(key)); }

    // Adds the picture under the key and returns its index. A key already present keeps the
    // picture it has, and its index is returned.
    int AddIconHandle(const QString& key, const QIcon& icon);
    // Adds every picture of an icon file (the Windows icon format) under the key. False, and
    // nothing added, when the file is not a readable icon.
    bool AddIconFile(const QString& key, const QString& path);

private:
    QList<QIcon> m_icons;
    QList<QString> m_keys;
    QHash<QString, int> m_index;
};
