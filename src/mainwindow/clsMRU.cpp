#include "clsMRU.h"

#include "cRegistry.h"
#include "clsPaths.h"
#include "files.h"
#include "vocabulary.h"

namespace {
const QString SlotLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

cRegistry ListValue(const QString& name)
{
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\TOVA\\") + sTitle + QStringLiteral("\\MRU");
    reg.ValueKey = name;
    reg.ValueType = REG_SZ;
    reg.Default = QString();
    return reg;
}

QString Read(const QString& name)
{
    cRegistry reg = ListValue(name);
    const QVariant v = reg.Value();
    return reg.ValueType == REG_SZ || reg.ValueType == REG_EXPAND_SZ ? v.toString() : QString();
}

void Write(const QString& name, const QString& text)
{
    cRegistry reg = ListValue(name);
    reg.setValue(text);
}
}

QString clsMRU::ToLongPath(const QString& path)
{
    const QString longName = clsPaths().LongName(path);
    return longName.isEmpty() ? path : longName;
}

void clsMRU::AddFile(const QString& sFile)
{
    const QString path = ToLongPath(sFile);
    QString letter;
    for (const QChar c : SlotLetters) {
        const QString held = File2(c);
        if (held.isEmpty() || held == path) {
            letter = c;
            break;
        }
    }
    QString order = Read(QStringLiteral("Order"));
    if (letter.isEmpty()) {
        // Every slot is taken: the least recently used one gives way. A list edited from outside
        // may name no letter at all; then the first slot does.
        letter = order.isEmpty() || !SlotLetters.contains(order.right(1)) ? QStringLiteral("a") : order.right(1);
    }
    Write(letter, path);
    order.remove(letter);
    Write(QStringLiteral("Order"), letter + order);
}

QString clsMRU::File2(const QString& MRU) { return Read(MRU); }

QString clsMRU::File(int MRU)
{
    const QString order = Read(QStringLiteral("Order"));
    if (MRU < 1 || order.size() < MRU)
        return QString();
    return File2(order.mid(MRU - 1, 1));
}

QStringList clsMRU::GetFiles(int lMax, int lStart)
{
    QStringList files;
    if (lMax > 26)
        lMax = 26;
    if (lStart < 1)
        lStart = 1;
    const int listed = int(Read(QStringLiteral("Order")).size());
    for (int i = lStart; i <= lMax && i <= listed; ++i) {
        // A list edited by hand or left by another version may name one file twice, or a slot
        // that holds nothing: such entries are skipped like a missing file.
        const QString path = File(i);
        if (!path.isEmpty() && !files.contains(path) && FileExists(path))
            files.append(path);
    }
    return files;
}
