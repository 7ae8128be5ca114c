#include "tags.h"

#include <QStringList>

namespace {

// The position of the last entry of the parts whose key (the text before its first "=", upper-cased)
// is KEY; -1 when none is. parts[0], the text before the first "|", is no entry.
qsizetype LastEntry(const QStringList& parts, const QString& KEY)
{
    for (qsizetype i = parts.size() - 1; i >= 1; --i) {
        const QString& part = parts[i];
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if ((eq < 0 ? part : part.left(eq)).toUpper() == KEY)
            return i;
    }
    return -1;
}

}

QString GetTag(const QString& tag, const QString& key)
{
    return PassUp("GetTag", [&]() -> QString {
        if (tag.isEmpty())
            return {};
        const QStringList parts = tag.split(QLatin1Char('|'));
        const qsizetype at = LastEntry(parts, key.toUpper());
        if (at < 0)
            return {};
        const QString& part = parts[at];
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        return eq < 0 ? part : part.mid(eq + 1);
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
