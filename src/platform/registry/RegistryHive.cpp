/*
 * Keeps registry-style keys and values in a plain text file, one file per hive, which is read
 * whole and rewritten whole. Load parses the file into a Hive: a list of sections, each holding a
 * normalised key path and its named entries. Every query loads the file afresh. Every change goes
 * through Change, which takes a lock file, loads the hive, applies the edit and saves by replacing
 * the file. Key paths pass through NormalKey and compare without regard to case, and a key exists
 * when it has a section of its own or some section lies below it.
 */
#include "RegistryHive.h"
#include "AppError.h"
#include "RegularFile.h"
#include "ReplaceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QtEndian>
#include <cstring>

namespace registry {

namespace {

// An empty name stands for the key's default value, written as "@" in the file.
struct Entry {
    QString name;
    Value value;
};

// Both the sections and their entries keep the order in which the file lists them.
struct Section {
    QString path;
    QList<Entry> entries;
};

// Names match regardless of case, so "Soft\A" and "SOFT\a" name one key.
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Keys are compared as their components: "\A\\B\" names the same key as "A\B".
QString NormalKey(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// True only for a strict descendant. With key "A\B", "A\B\C" is below it but "A\BC" is not,
// because the character after the prefix must be a backslash. An empty key is the root, above
// every non-empty path. Both paths must already be normalised.
bool IsBelow(const QString& path, const QString& key)
{
    if (key.isEmpty())
        return !path.isEmpty();
    return path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\')
        && Same(path.left(key.size()), key);
}

// A key name must fit on the one line of its section header (brackets inside it are fine:
// the header runs from the first "[" to the last "]").
bool KeyNameFits(const QString& key)
{
    // Any control character, a newline above all, would split the header line, so the whole key is
    // refused.
    for (QChar c : key)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// ---- the file's text form ----

QString Quote(const QString& s)
{
    // Backslash, quote, CR and LF become two-character escapes, and other control characters
    // become \xNN, so the value stays on one line. For example, a tab becomes \x09.
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Reads a quoted text starting at line[pos] (the opening quote); pos ends after the closing one.
std::optional<QString> Unquote(const QString& line, qsizetype& pos)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    // An unescaped quote ends the text. Running off the end of the line without one is a failure.
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= line.size())
            return std::nullopt;
        QChar e = line.at(i);
        if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (e == QLatin1Char('x')) {
            bool ok = false;
            int code = line.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || i + 2 >= line.size())
                return std::nullopt;
            out += QChar(code);
            i += 2;
        } else
            out += e;
    }
    return std::nullopt;
}

// The text a string value holds, when its bytes are UTF-8 text ended by one zero byte.
std::optional<QString> AsText(const QByteArray& data)
{
    // Exactly one zero byte is allowed, and only at the end. For example, "ab\0" gives "ab", while
    // "a\0b\0" fails. The bytes must also survive a UTF-8 round trip unchanged, or DataText falls
    // back to hex so that no byte is lost.
    if (data.isEmpty() || data.back() != '\0' || data.indexOf('\0') != data.size() - 1)
        return std::nullopt;
    QByteArray body = data.left(data.size() - 1);
    QString text = QString::fromUtf8(body);
    if (text.toUtf8() != body)
        return std::nullopt;
    return text;
}

QString DataText(const Value& v)
{
    // The quoted form is used only when AsText accepts the bytes. Otherwise the value goes on to
    // the hex form below.
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
        if (auto text = AsText(v.data))
            return (v.type == REG_EXPAND_SZ ? QStringLiteral("expand:") : QString()) + Quote(*text);
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        quint32 n = 0;
        // The number is copied in host byte order and printed as eight hex digits, so 255 becomes
        // "dword:000000ff". ParseData reverses this with the same memcpy.
        std::memcpy(&n, v.data.constData(), 4);
        return QStringLiteral("dword:%1").arg(n, 8, 16, QLatin1Char('0'));
    }
    // Any other type, and any text or dword whose bytes do not fit its own form, is written as
    // comma-separated two-digit hex bytes. The type number goes in hex inside "hex(...)" unless
    // the type is binary.
    QString out = v.type == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    QStringList bytes;
    for (char b : v.data)
        bytes << QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0'));
    return out + bytes.join(QLatin1Char(','));
}

std::optional<Value> ParseData(const QString& text)
{
    qsizetype pos = 0;
    // The quoted text must run to the very end of the data. It is stored as UTF-8 plus one zero
    // byte, which is the shape AsText expects.
    auto textValue = [&](quint32 type) -> std::optional<Value> {
        auto s = Unquote(text, pos);
        if (!s || pos != text.size())
            return std::nullopt;
        return Value{type, s->toUtf8() + QByteArray(1, '\0')};
    };
    if (text.startsWith(QLatin1Char('"')))
        return textValue(REG_SZ);
    if (text.startsWith(QLatin1String("expand:"))) {
        // Skips the seven characters of "expand:" so that Unquote starts at the opening quote.
        pos = 7;
        return textValue(REG_EXPAND_SZ);
    }
    if (text.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        QString digits = text.mid(6).trimmed();
        quint32 n = digits.toUInt(&ok, 16);
        // More than eight hex digits is refused.
        if (!ok || digits.size() > 8)
            return std::nullopt;
        QByteArray data(4, '\0');
        std::memcpy(data.data(), &n, 4);
        return Value{REG_DWORD, data};
    }
    quint32 type = REG_BINARY;
    QString bytes;
    if (text.startsWith(QLatin1String("hex:"))) {
        bytes = text.mid(4);
    } else if (text.startsWith(QLatin1String("hex("))) {
        // For example, "hex(7):61,00" gives type 7 and the byte list "61,00".
        qsizetype close = text.indexOf(QLatin1String("):"));
        bool ok = false;
        type = text.mid(4, close - 4).toUInt(&ok, 16);
        if (close < 0 || !ok)
            return std::nullopt;
        bytes = text.mid(close + 2);
    } else {
        return std::nullopt;
    }
    Value v{type, {}};
    // Empty parts are skipped, so "hex:" gives an empty value. Each part must be hex no larger
    // than ff.
    for (const QString& b : bytes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        uint n = b.trimmed().toUInt(&ok, 16);
        if (!ok || n > 0xff)
            return std::nullopt;
        v.data.append(char(n));
    }
    return v;
}

// ---- the whole hive ----

struct Hive {
    QList<Section> sections;

    // A linear search that returns the first section matching the key. The key must already be
    // normalised.
    Section* find(const QString& key)
    {
        for (Section& s : sections)
            if (Same(s.path, key))
                return &s;
        return nullptr;
    }
    const Section* find(const QString& key) const { return const_cast<Hive*>(this)->find(key); }

    // The empty key is the root and always exists. A key without a section of its own still exists
    // while some section lies below it.
    bool exists(const QString& key) const
    {
        if (key.isEmpty())
            return true;
        for (const Section& s : sections)
            if (Same(s.path, key) || IsBelow(s.path, key))
                return true;
        return false;
    }

    // A new section is appended at the end. The reference stays valid only until sections changes
    // again.
    Section& ensure(const QString& key)
    {
        if (Section* s = find(key))
            return *s;
        sections.append(Section{key, {}});
        return sections.back();
    }
};

// Far more than settings ever make: a larger file is no hive.
constexpr qint64 MaxHiveBytes = qint64(64) << 20;

// A missing file is an empty hive; a file that is there but cannot be read is a failure, so
// that a write never replaces a hive it could not read.
std::optional<Hive> Load(const QString& fileName)
{
    Hive hive;
    QByteArray bytes;
    try {
        // A named pipe or a device there cannot be read: refused at once, never waited on.
        bytes = ReadRegularFile(fileName, MaxHiveBytes, QStringLiteral("RegistryHive"));
    } catch (const AppError& e) {
        // Only a missing file counts as an empty hive. Any other read error gives nullopt, so
        // Change writes nothing.
        if (e.Number == ErrNo::FileNotFound)
            return hive;
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(bytes);
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Repeated headers merge into one section through ensure. For example, "[\A\\B\]"
            // fills section "A\B".
            current = &hive.ensure(NormalKey(line.mid(1, line.size() - 2)));
            continue;
        }
        // Values that come before any header have no key and are dropped.
        if (!current)
            continue;
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            auto n = Unquote(line, pos);
            if (!n)
                continue;
            name = *n;
        }
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        // A line that is not of the form name=data is skipped, and so does not appear in the next
        // save.
        if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
            continue;
        auto v = ParseData(line.mid(pos + 1).trimmed());
        if (!v)
            continue;
        // Duplicate names are kept in order, and value returns the first of them.
        current->entries.append(Entry{name, *v});
    }
    return hive;
}

// Every section is written with its header, even an empty one, followed by a blank line, so keys
// without values survive a round trip.
bool Save(const QString& fileName, const Hive& hive)
{
    QString text;
    for (const Section& s : hive.sections) {
        text += QLatin1Char('[') + s.path + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += (e.name.isEmpty() ? QStringLiteral("@") : Quote(e.name)) + QLatin1Char('=') + DataText(e.value)
                + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // A failed write leaves the old hive.
    return WriteReplacing(fileName, text.toUtf8());
}

// Reads, changes and writes the hive under a lock, so that two running copies of the program
// do not lose each other's changes. change returns false to leave the file as it is.
template <class F>
bool Change(const QString& fileName, F&& change)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QLockFile lock(fileName + QStringLiteral(".lock"));
    // A lock file that no running copy holds (one killed as it took the lock leaves it empty, which
    // counts as stale only once it is half a minute old) is taken away: only a live holder waits.
    if (!lock.tryLock(100)) {
        // The first try waits 100 ms. After a stale lock is cleared, the second try waits up to
        // five seconds and gives up if a live holder keeps the lock.
        lock.removeStaleLockFile();
        if (!lock.tryLock(5000))
            return false;
    }
    std::optional<Hive> hive = Load(fileName);
    // A failed load, or a change that returns false, leaves the file untouched and returns false.
    if (!hive || !change(*hive))
        return false;
    return Save(fileName, *hive);
}

QString ConfigHome()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative or unset XDG_CONFIG_HOME falls back to ~/.config.
    if (dir.isEmpty() || QDir::isRelativePath(dir))
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir;
}

QString FirstConfigDir()
{
    // The first absolute entry of XDG_CONFIG_DIRS is used, and relative entries are ignored.
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!QDir::isRelativePath(dir))
            return dir;
    return QStringLiteral("/etc/xdg");
}

} // namespace

RegistryHive::RegistryHive(QString fileName) : m_file(std::move(fileName)) {}

RegistryHive RegistryHive::CurrentUser()
{
    return RegistryHive(ConfigHome() + QStringLiteral("/quillmere/HKEY_CURRENT_USER.ini"));
}

RegistryHive RegistryHive::LocalMachine()
{
    return RegistryHive(FirstConfigDir() + QStringLiteral("/quillmere/HKEY_LOCAL_MACHINE.ini"));
}

// The file is loaded on each call. An unreadable file counts as having no keys.
bool RegistryHive::keyExists(const QString& key) const
{
    std::optional<Hive> hive = Load(m_file);
    return hive && hive->exists(NormalKey(key));
}

bool RegistryHive::createKey(const QString& key)
{
    const QString k = NormalKey(key);
    if (!KeyNameFits(k))
        return false;
    // An existing key returns true without taking the lock or rewriting the file.
    if (keyExists(k))
        return true;
    return Change(m_file, [&](Hive& hive) {
        hive.ensure(k);
        return true;
    });
}

bool RegistryHive::deleteKey(const QString& key)
{
    const QString k = NormalKey(key);
    // The root cannot be deleted.
    if (k.isEmpty())
        return false;
    return Change(m_file, [&](Hive& hive) {
        if (!hive.exists(k))
            return false;
        // A key that still has subkeys is refused, and the file stays as it is.
        for (const Section& s : hive.sections)
            if (IsBelow(s.path, k))
                return false;
        hive.sections.removeIf([&](const Section& s) { return Same(s.path, k); });
        // The key above stays, even when nothing else kept it.
        qsizetype cut = k.lastIndexOf(QLatin1Char('\\'));
        // For example, deleting "A\B" when no other section kept "A" adds an empty "A" section. A
        // top-level key has no cut and leaves nothing behind.
        if (cut > 0 && !hive.exists(k.left(cut)))
            hive.ensure(k.left(cut));
        return true;
    });
}

bool RegistryHive::deleteValue(const QString& key, const QString& name)
{
    const QString k = NormalKey(key);
    return Change(m_file, [&](Hive& hive) {
        Section* s = hive.find(k);
        if (!s)
            return false;
        // Every entry with that name, in any case, is removed. The result is true only if at least
        // one entry went, and an empty name removes the default value.
        return s->entries.removeIf([&](const Entry& e) { return Same(e.name, name); }) > 0;
    });
}

std::optional<Value> RegistryHive::value(const QString& key, const QString& name) const
{
    std::optional<Hive> hive = Load(m_file);
    if (!hive)
        return std::nullopt;
    const Section* s = hive->find(NormalKey(key));
    if (!s)
        return std::nullopt;
    for (const Entry& e : s->entries)
        if (Same(e.name, name))
            return e.value;
    return std::nullopt;
}

bool RegistryHive::setValue(const QString& key, const QString& name, const Value& value)
{
    const QString k = NormalKey(key);
    if (!KeyNameFits(k))
        return false;
    // Creates the key if it is missing, and replaces the first entry of that name in place rather
    // than adding a second.
    return Change(m_file, [&](Hive& hive) {
        Section& s = hive.ensure(k);
        for (Entry& e : s.entries)
            if (Same(e.name, name)) {
                e.value = value;
                return true;
            }
        s.entries.append(Entry{name, value});
        return true;
    });
}

// Names come in file order, with the default value as an empty name. The list is empty for a
// missing key or an unreadable file.
QStringList RegistryHive::valueNames(const QString& key) const
{
    QStringList names;
    std::optional<Hive> hive = Load(m_file);
    if (!hive)
        return names;
    if (const Section* s = hive->find(NormalKey(key)))
        for (const Entry& e : s->entries)
            names << e.name;
    return names;
}

QStringList RegistryHive::subKeys(const QString& key) const
{
    QStringList names;
    std::optional<Hive> hive = Load(m_file);
    if (!hive)
        return names;
    const QString k = NormalKey(key);
    for (const Section& s : hive->sections) {
        if (!IsBelow(s.path, k))
            continue;
        // Only the first component below the key is taken. So under "A", a section "A\B\C" lists
        // "B" even when "A\B" has no section of its own.
        QString rest = k.isEmpty() ? s.path : s.path.mid(k.size() + 1);
        QString child = rest.section(QLatin1Char('\\'), 0, 0);
        bool seen = false;
        // Children that differ only in case are listed once, in the first spelling met.
        for (const QString& n : names)
            seen |= Same(n, child);
        if (!seen)
            names << child;
    }
    return names;
}

} // namespace registry
