#include "cOpenFile.h"

#include "Ui.h"
#include "files.h"

bool cOpenFile::LaunchFile(const QString& path)
{
    // The path travels as one argument through the Ui service; no shell ever reads it.
    if (Ui::get().OpenFile(path))
        return true;
    const bool exists = FileExists(path);
    if (exists && Ui::get().OpenFileWith(path))
        return true;
    const QString why = exists ? QStringLiteral("No program can open the following file")
                               : QStringLiteral("Can not find the following file");
    Ui::get().MsgBox(QStringLiteral("Cannot Launch Program! \r\n") + why + QStringLiteral("\r\n'") + path
                         + QStringLiteral("'"),
                     MsgBoxStyle::Exclamation);
    return false;
}
