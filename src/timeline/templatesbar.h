#pragma once
// The templates bar: a QToolBox whose pages ("bars") are lists of files, one bar "Templates" for
// the Templates folder of the application folder and one bar per first-level sub-folder of it.
// Building the bars reads folder names only; a bar's items are read from its folder the first
// time it is opened, and a new window copies the bars and items of an open one instead of
// reading the folders again. Every item carries its file's full path, its kind and the index of
// its picture in the image list that all windows' bars share.
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <functional>

class ImageList;
class QToolBox;

// What an item of a bar carries besides its text.
namespace TemplatesBarRole {
// The file's full path.
constexpr int Key = Qt::UserRole;
// Its kind: "" for a template database, "Flat" for a flat template, "EXTERNAL" for any other file.
constexpr int Tag = Qt::UserRole + 1;
// The index of its picture in the shared image list; -1 when it has none of its own.
constexpr int Icon = Qt::UserRole + 2;
}

// Shows a progress text where the user sees it during start-up (the splash window's status line).
using StatusWriter = std::function<void(const QString&)>;

// Fills RB anew. With from, a copy of from's bars and of the items they hold; else one empty
// bar for the Templates folder and one per first-level sub-folder, the folders' names only being
// read, with the status texts "Loading Bar Items (Getting Dirs)..." and "Loading Bar Items
// (Getting Files)...". The bar does not redraw while it is rebuilt, and rebuilding it opens no
// bar (it raises no currentChanged).
void LoadRadBar(QToolBox& RB, ImageList& MilRB, const QToolBox* from, const StatusWriter& status);

// The bar at the index, and its folder's full path: the Templates folder with a trailing "/",
// a sub-folder without one.
QListWidget* RadBar(const QToolBox& RB, int index);
QString RadBarKey(const QToolBox& RB, int index);
// The folder, with a trailing "/", to read when the bar at the index is opened; the empty text
// when the bar already has items (a bar's folder is read once).
QString RadBarFolderToFill(const QToolBox& RB, int index);
// Lists the folder's plain files (no folders, no hidden files) into the bar, unless the bar has
// items by now.
void FillRadBar(QListWidget& bar, const QString& folder, ImageList& MilRB, const StatusWriter& status);

// Adds an item per file of the folder, in the order given, with the status text "Loading " + name
// + "..." for each: a template database with the picture its IMAGE holds (stored in MilRB under its
// path, and read once per run), a flat template with MilRB's "FLAT", any other file with the picture
// of its type and the kind "EXTERNAL". Icon files are not listed, nor SQLite files without a table
// Template; a template file that cannot be read is left out and named in one message at the end.
void LoadBarDetails(QListWidget& bar, const QString& folder, const QStringList& files, ImageList& MilRB,
                    const StatusWriter& status);
