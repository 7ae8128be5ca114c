#pragma once
// A progress bar shown inside a panel of a status bar. A panel is a widget added to the
// status bar (addWidget or addPermanentWidget) whose objectName is its key, in upper case:
// "DOING", "PROGRESS"...
#include <QString>

class QProgressBar;
class QStatusBar;
class QWidget;

class cProgressOnStatusBar {
public:
    // The panel of the status bar with that key, or null.
    static QWidget* Panel(QStatusBar* bar, const QString& key);

    // Moves the progress bar into the panel keyed "PROGRESS", 40 twips in from its left and
    // top edges and 30 twips from its right and bottom ones, where it follows the panel's size.
    // Without such a panel the bar only becomes a child of the status bar, where it was.
    static void SetProgressBar(QProgressBar* progress, QStatusBar* bar);
};
