#pragma once
// Shortening a path to fit a control: whole folders after the first give way to "...",
// the start of the path and the file name stay.
#include <QString>

class QFontMetrics;
class QWidget;

class clsCompactPath {
public:
    // The path as it fits widthPixels in that font: unchanged when it fits; else the first
    // folder and as many of the following ones as fit, "...", and the file name. When even
    // "first/.../name" is too wide, that is the answer.
    static QString CompactedPathSh(const QString& path, int widthPixels, const QFontMetrics& metrics);

    // Writes the path, shortened to the control's width less 100 twips in the control's font,
    // into the control's text (a label, a line edit or a button). Other widgets raise 438.
    static void CompactPathIntoControl(QWidget* control, const QString& path);
};
