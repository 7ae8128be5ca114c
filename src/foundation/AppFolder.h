#pragma once
// The application folder: the executable's folder, or QUILLMERE_APPDIR when that is set.
#include <QString>

QString AppPath();
// The path of a file or folder of the application folder, found without regard to the case
// of its name; the name as given inside the application folder when nothing matches.
QString AppFile(const QString& name);
