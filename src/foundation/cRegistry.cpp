/*
 * Maps ClassKey to a RegistryHive, which only the current-user and local-machine roots have, and
 * converts between QVariant values and the typed bytes the hive stores. Reads fall back to Default
 * when the root is unknown or the value is missing. Writes and key changes raise a registry error
 * whose source is the executable's base name plus ".cRegistry". Texts are stored as UTF-8 with one
 * closing zero byte, and whole numbers as four bytes in the machine's byte order.
 */
#include "cRegistry.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <optional>

using registry::RegistryHive;

namespace {

std::optional<RegistryHive> HiveOf(qint32 root)
{
    if (root == HKEY_CURRENT_USER)
        return RegistryHive::CurrentUser();
    if (root == HKEY_LOCAL_MACHINE)
        return RegistryHive::LocalMachine();
    return std::nullopt; // no other root is kept
}

QString Source()
{
    // A fixed name stands in when no application object exists yet.
    QString exe = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).baseName()
                                               : QStringLiteral("quillmere");
    return exe + QStringLiteral(".cRegistry");
}

[[noreturn]] void RaiseRegistry(long number, const QString& message)
{
    Raise(number, message, Source());
}

// Replaces each %NAME% whose variable is set by its value; other references stay as written.
QString ExpandVariables(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype open = text.indexOf(QLatin1Char('%'), i);
        qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // With no closing sign left, the rest is copied as it is, so a lone "%" stays in the text.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
            i = close + 1;
        } else {
            // The closing sign may open the next reference.
            out += text.mid(open, close - open);
            // With only B set, "%A%%B%" becomes "%A%" followed by B's value. A is unknown, so "%A"
            // is copied and the scan goes on from the second sign. The empty name between the
            // second and third signs copies "%", and the scan moves on to "%B%", which is
            // replaced.
            i = close;
        }
    }
    return out;
}

// A text is stored as expandable when a "%" is followed, two or more characters further on,
// by another "%".
bool HoldsReference(const QString& text)
{
    qsizetype first = text.indexOf(QLatin1Char('%'));
    // Searching from first + 2 makes at least one character lie between the two signs: "a%b%"
    // counts, while "%%x" does not.
    return first >= 0 && text.indexOf(QLatin1Char('%'), first + 2) >= 0;
}

// The 32-bit pattern of a whole number of at most 32 bits; nothing for any other value.
std::optional<quint32> WholeNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        qlonglong n = v.toLongLong();
        // Both signed and unsigned 32-bit readings are let through, so -1 becomes 0xFFFFFFFF.
        if (n < -0x80000000LL || n > 0xFFFFFFFFLL)
            return std::nullopt;
        return quint32(n);
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        qulonglong n = v.toULongLong();
        if (n > 0xFFFFFFFFULL)
            return std::nullopt;
        return quint32(n);
    }
    // Doubles, texts and every other type give nothing, even when they hold a whole number.
    default:
        return std::nullopt;
    }
}

// "ab" is stored as three bytes; DataText drops the last byte again on reading.
QByteArray TextData(const QString& text) { return text.toUtf8() + QByteArray(1, '\0'); }

// The last byte is dropped whatever it is; empty data gives the empty text.
QString DataText(const QByteArray& data) { return QString::fromUtf8(data.left(qMax<qsizetype>(0, data.size() - 1))); }

} // namespace

bool cRegistry::KeyExists() const
{
    std::optional<RegistryHive> hive = HiveOf(ClassKey);
    return hive && hive->keyExists(SectionKey);
}

bool cRegistry::CreateKey()
{
    std::optional<RegistryHive> hive = HiveOf(ClassKey);
    if (!hive || !hive->createKey(SectionKey))
        RaiseRegistry(ErrNo::Registry, QStringLiteral("Failed to create registry Key: '") + SectionKey);
    return true;
}

bool cRegistry::DeleteKey()
{
    std::optional<RegistryHive> hive = HiveOf(ClassKey);
    if (!hive || !hive->deleteKey(SectionKey))
        RaiseRegistry(ErrNo::Registry, QStringLiteral("Failed to delete registry Key: '") + QString::number(ClassKey)
                          + QStringLiteral("',Section: '") + SectionKey);
    return true;
}

bool cRegistry::DeleteValue()
{
    std::optional<RegistryHive> hive = HiveOf(ClassKey);
    // A missing key is reported as a failure to open it, before any attempt to delete the value.
    if (!hive || !hive->keyExists(SectionKey))
        RaiseRegistry(ErrNo::Registry, QStringLiteral("Failed to open key '") + QString::number(ClassKey)
                          + QStringLiteral("',Section: '") + SectionKey + QStringLiteral("' for delete access"));
    if (!hive->deleteValue(SectionKey, ValueKey))
        RaiseRegistry(ErrNo::Registry, QStringLiteral("Failed to delete registry Key: '") + QString::number(ClassKey)
                          + QStringLiteral("',Section: '") + SectionKey + QStringLiteral("',Key: '") + ValueKey);
    return true;
}

QVariant cRegistry::Value()
{
    std::optional<RegistryHive> hive = HiveOf(ClassKey);
    if (!hive)
        return Default;
    std::optional<registry::Value> stored = hive->value(SectionKey, ValueKey);
    if (!stored)
        return Default;
    // ValueType changes only when a value is found; a fall-back to Default leaves it as it was.
    ValueType = qint32(stored->type);
    QByteArray data = stored->data;
    switch (stored->type) {
    case REG_SZ:
    case REG_MULTI_SZ:
        return DataText(data);
    case REG_EXPAND_SZ:
        return ExpandVariables(DataText(data));
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
        // Shorter data is padded with zero bytes and longer data is cut to four bytes, read in the
        // machine's byte order.
        data = data.leftJustified(4, '\0', true);
        qint32 n = 0;
        std::memcpy(&n, data.constData(), 4);
        // For the big-endian kind, bytes 00 00 01 00 read as 256 on either byte order of the
        // machine.
        return stored->type == REG_DWORD ? n : qint32(qFromBigEndian(quint32(n)));
    }
    default:
        return data;
    }
}

void cRegistry::setValue(const QVariant& v)
{
    const QString failure = QStringLiteral("Failed to set registry value Key: '") + QString::number(ClassKey)
        + QStringLiteral("',Section: '") + SectionKey + QStringLiteral("',Key: '") + ValueKey
        + QStringLiteral("' to value: '") + v.toString() + QStringLiteral("'");
    std::optional<RegistryHive> hive = HiveOf(ClassKey);
    // Failing to make the key path raises the key error, before any value is built.
    if (!hive || !hive->createKey(SectionKey))
        RaiseRegistry(ErrNo::Registry, failure);

    std::optional<registry::Value> stored;
    switch (ValueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = v.toString();
        // ValueType 1 or 2 only chooses text; the stored type follows the content, so ValueType 2
        // with "abc" is stored as REG_SZ.
        stored = registry::Value{HoldsReference(text) ? REG_EXPAND_SZ : REG_SZ, TextData(text)};
        break;
    }
    case REG_BINARY:
        if (v.typeId() != QMetaType::QByteArray)
            RaiseRegistry(ErrNo::Registry, QStringLiteral("Application-defined or object-defined error"));
        stored = registry::Value{REG_BINARY, v.toByteArray()};
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        // A value that is no whole number is refused, never silently left unwritten.
        if (std::optional<quint32> n = WholeNumber(v)) {
            QByteArray data(4, '\0');
            std::memcpy(data.data(), &*n, 4);
            // Both DWORD kinds are written as REG_DWORD in the machine's byte order.
            stored = registry::Value{REG_DWORD, data};
        }
        break;
    // Any other ValueType, REG_MULTI_SZ included, leaves stored empty and so ends in the write
    // error.
    default:
        break;
    }
    if (!stored || !hive->setValue(SectionKey, ValueKey, *stored))
        RaiseRegistry(ErrNo::RegistryWrite, failure);
}

namespace {
// The member pointer chooses between value names and subkeys. The result is always true: a root
// with no hive gives an empty list and a count of 0.
bool List(qint32 root, const QString& key, QStringList (RegistryHive::*list)(const QString&) const, QStringList& names,
          long& count)
{
    names.clear();
    if (std::optional<RegistryHive> hive = HiveOf(root))
        names = ((*hive).*list)(key);
    count = long(names.size());
    return true;
}
}

bool cRegistry::EnumerateValues(QStringList& names, long& count)
{
    return List(ClassKey, SectionKey, &RegistryHive::valueNames, names, count);
}

bool cRegistry::EnumerateSections(QStringList& names, long& count)
{
    return List(ClassKey, SectionKey, &RegistryHive::subKeys, names, count);
}
