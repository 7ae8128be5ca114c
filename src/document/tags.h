#pragma once
// Tag lists: "|KEY=value" entries kept in the Tag text of a node or a canvas. Keys are stored in
// upper case and found without regard to case; a value runs to the end of its entry and may hold
// "=". Text before the first "|" belongs to no entry and stays as it is.
#include "AppError.h"

#include <QString>

// The value of the entry for key (the last one when the list holds several); "" when none.
QString GetTag(const QString& tag, const QString& key);
// Sets the entry for key in place (the last one when the list holds several), or appends it;
// returns the new list. A key or value that would break the list (a key holding "|" or "=", a
// value holding "|") raises 5 and changes nothing.
QString SetTag(QString& tag, const QString& key, const QString& value);

// The same for any object with Tag() and setTag(): a node or a canvas.
template <class T>
    requires requires(T& o) { o.Tag(); }
QString GetTag(const T& object, const QString& key)
{
    return GetTag(QString(object.Tag()), key);
}

template <class T>
    requires requires(T& o, QString s) { o.setTag(s); }
QString SetTag(T& object, const QString& key, const QString& value)
{
    QString tag = object.Tag();
    SetTag(tag, key, value);
    object.setTag(tag);
    return tag;
}
