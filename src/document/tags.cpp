#include "tags.h"

#include <QStringList>

namespace {

// Whether an entry's key, upper-cased, is KEY; without a copy when the key is plain ASCII.
bool SameKey(QStringView name, const QString& KEY)
{
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii)
        return name.toString().toUpper() == KEY;
    if (name.size() != KEY.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != KEY[i].unicode())
            return false;
    }
    return true;
}

// The position of the last entry of the parts whose key (the text before its first "=", upper-cased)
// is KEY; -1 when none is. parts[0], the text before the first "|", is no entry.
qsizetype LastEntry(const QStringList& parts, const QString& KEY)
{
    for (qsizetype i = parts.size() - 1; i >= 1; --i) {
        const QString& part = parts[i];
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (SameKey(eq < 0 ? QStringView(part) : QStringView(part).left(eq), KEY))
            return i;
    }
    return -1;
}

}

QString GetTag(const QString& tag, const QString& key)
{
    return PassUp("GetTag", [&]() -> QString {
        // Read in place, from the last entry back: the filter reads two entries of every node.
        const QString KEY = key.toUpper();
        const QStringView all(tag);
        qsizetype end = all.size();
        for (qsizetype bar = all.lastIndexOf(QLatin1Char('|')); bar >= 0;
             end = bar, bar = bar > 0 ? all.lastIndexOf(QLatin1Char('|'), bar - 1) : -1) {
            const QStringView part = all.mid(bar + 1, end - bar - 1);
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            if (SameKey(eq < 0 ? part : part.left(eq), KEY))
                return (eq < 0 ? part : part.mid(eq + 1)).toString();
        }
        return {};
    });
}

QString SetTag(QString& tag, const QString& key, const QString& value)
{
    return PassUp("SetTag", [&]() -> QString {
        if (key.contains(QLatin1Char('|')) || key.contains(QLatin1Char('=')) || value.contains(QLatin1Char('|')))
            Raise(ErrNo::InvalidProcedureCall,
                  QStringLiteral("A tag list cannot hold \"|\" in a key or value, nor \"=\" in a key"));
        const QString KEY = key.toUpper();
        const QString entry = KEY + QLatin1Char('=') + value;
        if (tag.isEmpty()) {
            tag = QLatin1Char('|') + entry;
            return tag;
        }
        QStringList parts = tag.split(QLatin1Char('|'));
        const qsizetype at = LastEntry(parts, KEY);
        if (at < 0) {
            tag += QLatin1Char('|') + entry;
        } else {
            parts[at] = entry;
            tag = parts.join(QLatin1Char('|'));
        }
        return tag;
    });
}
