/*
 * Keeps pictures both by position and by key. m_icons and m_keys grow together, so one index names
 * the same picture and key in both, and m_index maps each key back to that index. Out-of-range
 * indexes give an empty key or a null icon.
 */
#include "ImageList.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

QString ImageList::Key(int index) const
{
    return index >= 0 && index < m_keys.size() ? m_keys.at(index) : QString();
}

QIcon ImageList::Icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}

int ImageList::AddIconHandle(const QString& key, const QIcon& icon)
{
    // A duplicate key returns the earlier index and leaves that key's picture in place.
    if (const int existing = KeyIndex(key); existing >= 0)
        return existing;
    m_icons.append(icon);
    m_keys.append(key);
    m_index.insert(key, int(m_icons.size()) - 1);
    return int(m_icons.size()) - 1;
}

bool ImageList::AddIconFile(const QString& key, const QString& path)
{
    QImageReader reader(path);
    // An icon file holds one picture per size; all of them go into the one icon.
    if (reader.format() != "ico")
        return false;
    QIcon icon;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        // Stops at the first picture that cannot be reached; the pictures read before it are kept.
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icon.isNull())
        return false;
    // If the key is already taken, the earlier picture stays and true is still returned.
    AddIconHandle(key, icon);
    return true;
}
