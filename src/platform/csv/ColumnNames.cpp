/*
 * Stores each name once per case-folded spelling, indexed by its exact and folded form.
 */
#include "ColumnNames.h"

bool ColumnNames::add(const QString& name)
{
    const QString folded = name.toCaseFolded();
    if (m_folded.contains(folded))
        return false;
    const int i = int(m_names.size());
    m_names.append(name);
    m_exact.insert(name, i);
    m_folded.insert(folded, i);
    return true;
}
