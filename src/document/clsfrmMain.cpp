#include "clsfrmMain.h"

#include "clsPaths.h"
#include "files.h"
#include "vocabulary.h"

void clsfrmMain::setDatabase(const QString& path) { database_ = clsPaths().LongName(path); }

QString clsfrmMain::WindowCaption() const
{
    if (database_.isEmpty())
        return QStringLiteral("Untitled - ") + sTitle;
    return sTitle + QStringLiteral(" - ") + GetFileTitle(database_, true);
}
