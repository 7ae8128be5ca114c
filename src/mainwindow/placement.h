#pragma once
// Where a main window opens: its state and, for a normal window, its outer position and size,
// kept in twips as DWORDs under the per-user key "SOFTWARE\" + the application title. A stored
// placement is restored clamped to the screen's available area and to a usable size, so that no
// stored value (off screen, a few twips, of the wrong type) can leave a window out of reach.
#include <QRect>
#include <QSize>

class QWidget;

// The smallest window that is still of use.
constexpr QSize MinimumWindowSize{640, 420};

// The rectangle (pixels) moved and sized to lie wholly inside the available area, at least
// minimum large where the area allows it.
QRect ClampToArea(const QRect& window, const QRect& available, const QSize& minimum = MinimumWindowSize);

// Reads the stored placement and applies it to the window, which is not shown yet: state 2 (the
// default) maximised, 1 minimised, 0 normal at the stored position and size. A value of another
// type than DWORD counts as missing.
void ReadPlacement(QWidget& window);
// Stores the window's placement; a minimised window stores nothing.
void WritePlacement(const QWidget& window);
