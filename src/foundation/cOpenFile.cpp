#include "cOpenFile.h"

#include "Ui.h"
#include "files.h"

bool cOpenFile::LaunchFile(const QString& path)
{
    // The path travels as one argument through the Ui service; no shell ever reads it.
    if (Ui::get().OpenFile(path))
        return true;
    if (FileExists(path) && Ui::get().OpenFileWith(path))
        return true;
    Ui::get().MsgBox(QStringLiteral("Cannot Launch Program! \r\nCan not find the following file\r\n'") + path
                         + QStringLiteral("'"),
                     MsgBoxStyle::Exclamation);
    return false;
}
