#pragma once
// Path helpers the file procedures (files.h) stand on: the name part of a path, a path's full
// form and the documents folder. files.h builds on it; it takes nothing from files.h.
#include <QString>

class clsPaths {
public:
    // The file's name with its extension: the part after the last "/".
    QString DoGetFileTitle(const QString& path);
    // The full form of a path: an existing one canonical (links resolved), one that does not
    // exist yet absolute and clean (a new map's first save names such a file); a trailing "/"
    // stays. The empty text for the empty path or on any failure; never raises.
    QString LongName(const QString& path);
    // The user's documents folder (the application folder when there is none) in its full
    // form, with a trailing "/".
    QString GetMyDocsPath();
};
