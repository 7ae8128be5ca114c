#pragma once
// Importing another map: every slice of a map file becomes a new slice at the end of a window's
// map, with the source slice's caption and its nodes and links under fresh keys.
#include <QString>

class DocumentWindow;

// Appends every slice of the map file at path to the window's map and marks it changed; the last
// new slice becomes the current one. The source is loaded into a window that is never shown and
// never asks or saves anything; the source file is only read (an older map is brought up to date
// as any opening does), and it enters the recent files. Group and level entries that do not name
// the window's own keys take its first selected group and level. While it runs the window is
// busy. On an error the slices imported before it stay, the hidden window and the temporary
// file go, and the error passes up with "DoImportMap".
void DoImportMap(DocumentWindow& window, const QString& path);
