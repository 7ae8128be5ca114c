#pragma once
// Access to one registry value: aim the object (root, key path, value name, type, default),
// then read or write Value. Each read or write opens the hive file and is done with it.
#include "RegistryHive.h"

#include <QStringList>
#include <QVariant>

constexpr qint32 HKEY_CLASSES_ROOT = qint32(0x80000000u);
constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001u);
constexpr qint32 HKEY_LOCAL_MACHINE = qint32(0x80000002u);

using registry::REG_BINARY;
using registry::REG_DWORD;
using registry::REG_DWORD_BIG_ENDIAN;
using registry::REG_EXPAND_SZ;
using registry::REG_MULTI_SZ;
using registry::REG_NONE;
using registry::REG_SZ;

class cRegistry {
public:
    qint32 ClassKey = 0;
    QString SectionKey;
    QString ValueKey;
    // The type to write; a read sets it to the type found.
    qint32 ValueType = 0;
    // What a read returns when the value cannot be read.
    QVariant Default;

    // True when the key path is there.
    bool KeyExists() const;
    // Raise 26001 on failure.
    bool CreateKey();
    bool DeleteKey();
    bool DeleteValue();

    // A text (strings, expandable strings with the variables that exist expanded, and
    // multi-strings with their inner zero characters), a 32-bit number (DWORD, either byte
    // order) or the bytes of any other type; Default when the value cannot be read.
    QVariant Value();
    // Writes by ValueType: 1 and 2 texts (stored as an expandable string when the text holds
    // a %...% reference), 3 bytes, 4 and 5 a 32-bit whole number. Raises 26001 when the key
    // cannot be made, -2147194455 when the value cannot be written.
    void setValue(const QVariant& v);

    // The names of the key's values, or of the keys right below it; count follows the list.
    bool EnumerateValues(QStringList& names, long& count);
    bool EnumerateSections(QStringList& names, long& count);
};
