#pragma once
// A registry hive kept in one INI file: keys are backslash paths matched without regard to
// case, each holding typed values (the type number and the raw bytes, as the registry keeps
// them). The per-user hive lives under $XDG_CONFIG_HOME/quillmere/, the machine-wide one
// under the first folder of $XDG_CONFIG_DIRS followed by /quillmere/.
//
// The file, one section per key:
//   [SOFTWARE\Maker\Program]
//   "Name"="text"            string (type 1)
//   "Path"=expand:"%HOME%"   expandable string (type 2)
//   "Left"=dword:00000064    32-bit number (type 4)
//   "Data"=hex(3):01,ff      any other type, or data the forms above cannot show
//   @="text"                 the key's unnamed value
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace registry {

enum ValueType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_MULTI_SZ = 7,
};

struct Value {
    quint32 type = REG_NONE;
    QByteArray data;
    bool operator==(const Value&) const = default;
};

class RegistryHive {
public:
    explicit RegistryHive(QString fileName);

    // The per-user and the machine-wide hive of this program.
    static RegistryHive CurrentUser();
    static RegistryHive LocalMachine();

    QString fileName() const { return m_file; }

    // A key exists when it was created or holds a key below it.
    bool keyExists(const QString& key) const;
    // Creates the key (and the keys above it); true when it exists afterwards.
    bool createKey(const QString& key);
    // Deletes a key that has no keys below it, with its values.
    bool deleteKey(const QString& key);
    bool deleteValue(const QString& key, const QString& name);

    // Nothing when the key or the value is missing.
    std::optional<Value> value(const QString& key, const QString& name) const;
    // Creates the key when needed. False when the file could not be written.
    bool setValue(const QString& key, const QString& name, const Value& value);

    QStringList valueNames(const QString& key) const;
    // The names of the keys right below the key, in the order they were made.
    QStringList subKeys(const QString& key) const;

private:
    QString m_file;
};

} // namespace registry
