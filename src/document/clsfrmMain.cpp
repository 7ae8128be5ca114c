/*
 * Keeps the map path in full form and derives the window caption and the partly-read test from it.
 */
#include "clsfrmMain.h"

#include "clsPaths.h"
#include "files.h"
#include "vocabulary.h"

void clsfrmMain::setDatabase(const QString& path) { database_ = clsPaths().LongName(path); }

bool clsfrmMain::LeftOutOf(const QString& path) const
{
    // An empty PartlyReadFrom or an empty path never matches, even when both are empty.
    return !PartlyReadFrom.isEmpty() && !path.isEmpty()
        && clsPaths().LongName(path) == clsPaths().LongName(PartlyReadFrom);
}

QString clsfrmMain::WindowCaption() const
{
    if (database_.isEmpty())
        return QStringLiteral("Untitled - ") + sTitle;
    return sTitle + QStringLiteral(" - ") + GetFileTitle(database_, true);
}
