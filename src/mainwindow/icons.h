#pragma once
// The program's pictures. Standard actions (new, open, cut, bold, the alignments...) come from
// the freedesktop icon theme; the pictures that no theme has (shapes, columns, front and back,
// the second-text display, the timeline stretch, attach, properties, the flat template and the
// program's own icon) are drawn here in the same flat style: dark outlines a pixel wide on a
// 22-unit grid, one blue accent.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>

class QPainter;

// Makes Breeze the icon theme when the desktop names none, and the theme to fall back on
// when the desktop's theme lacks a picture; the system's icon folders are searched for themes.
void UseIconTheme();

// The keys of the toolbar images, in the order the shared image list holds them.
const QStringList& ToolbarImageKeys();
// The toolbar image of a key of ToolbarImageKeys(); a null icon for any other key.
QIcon ToolbarImage(const QString& key);
// The icon of the program's windows.
QIcon ProgramIcon();
// The templates bar's picture of a flat template.
QIcon FlatTemplateIcon();

// The colours of the drawn pictures.
namespace IconInk {
inline const QColor Outline{0x23, 0x26, 0x29};
inline const QColor Accent{0x3d, 0xae, 0xe9};
inline const QColor AccentDark{0x29, 0x80, 0xb9};
inline const QColor Paper{0xfc, 0xfc, 0xfc};
}

// A picture drawn on a 22 by 22 grid, rendered at each size. The painter comes with
// antialiasing on and a pen of the outline colour one device pixel wide (wider on large sizes).
using IconDrawing = std::function<void(QPainter&)>;
QIcon DrawnIcon(const IconDrawing& draw, const QList<int>& sizes = {16, 22, 32, 48, 64});
