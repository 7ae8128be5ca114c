#pragma once
// The column names of a comma-separated file, found by name without regard to case. A lookup
// with the name as the header spells it needs no case folding.
#include <QHash>
#include <QString>
#include <QStringList>

class ColumnNames {
public:
    // False (and nothing added) when the name is already there in any letter case.
    bool add(const QString& name);
    // Position of the column, -1 when there is none.
    int indexOf(const QString& name) const
    {
        const auto it = m_exact.constFind(name);
        return it != m_exact.constEnd() ? *it : m_folded.value(name.toCaseFolded(), -1);
    }
    const QStringList& names() const { return m_names; }
    qsizetype size() const { return m_names.size(); }

private:
    QStringList m_names;
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
};
