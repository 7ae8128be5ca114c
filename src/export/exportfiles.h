#pragma once
// The files of a rich-text or HTML export: which kind a target name asks for, the names of the
// pages of a whole-map export, the frameset made from the application folder's Default.htm, the
// prefix of a page's picture files and the size a slice picture is shown at.
#include <QSizeF>
#include <QString>
#include <QStringList>

// True when the name's last three characters are "RTF" in any letter case.
bool RtfChosenFor(const QString& filename);
// The name as given when its file name has an extension, else with ".rtf" or ".htm" added.
QString WithExportExtension(const QString& filename, bool rtf);
// The page of slice index (-1: the index page) beside the target: the target without its
// extension, "_", the index, "." and the extension.
QString SlicePagePath(const QString& target, int index);
// The same name without its folder, as the index page's links name it.
QString SlicePageName(const QString& target, int index);

// A local path as a file URL: "file://" and the path with every character but letters, digits,
// "-._~" and "/" percent-encoded.
QString FileUrl(const QString& path);
// The frameset text: the template (Default.htm, read as UTF-8) with every "%RHS%" replaced by the
// file URL of the first page and every "%LHS%" by that of the index page, both escaped for HTML.
QString FramesetText(const QString& templateText, const QString& firstPage, const QString& indexPage);
// The application folder's frameset template as text; raises 53 naming the file when it is
// missing or cannot be read.
QString ReadFramesetTemplate();

// The first characters of the names of a slice page's picture files: the slice index in at least
// two digits and the last two characters of a random number's text form (0 <= random < 1).
QString PicturePrefix(int sliceIndex, double random);
// The picture files an earlier export wrote for the page at path, by full path: those the page
// records (its own record, which only this program's pages carry) with names of the form the
// export gives them, beside it, that still hold the very bytes written. None when there is no
// such page or the name is a symbolic link; never a file another program, another page or the user
// put in the place of one.
QStringList PicturesOfPage(const QString& path);
// The prefix of the pictures of slice sliceIndex's page at path: PicturePrefix of the random
// number, unless a file beside the page already holds the name of one of its pictures (count of
// them); then the next two digits after those (00 after 99) whose names are free. Only the files
// of replaced, and symbolic links, which the export replaces, leave a name free. Raises
// FileAlreadyExists when every prefix of the slice is taken.
QString FreePicturePrefix(const QString& path, int sliceIndex, double random, int count, const QStringList& replaced);

// The size (twips) a slice picture of the natural size (the diagram at zoom 100) is shown at: three
// quarters of it, shrunk further to fit the printable area, never enlarged; whole twips.
QSizeF SlicePictureSize(const QSizeF& natural, const QSizeF& printable);
