#pragma once
// The common dialogs as the program calls them, in its own values: a font and a colour, a
// colour value, a path, the current printer. Each asks the Ui service. A null owner means
// the active window.
#include "Font.h"
#include "OleColor.h"

#include <QString>
#include <optional>

class QWidget;

// On OK a new font, with color set to the colour chosen with it; on cancel (or when the
// dialog cannot be shown) the start font as given and color untouched.
std::optional<Font> ShowFontDialog(QWidget* owner, const std::optional<Font>& start, OleColor& color);

// The chosen colour, or -1 on cancel. The dialog opens on the plain colour that initialColor
// stands for (system colours are translated).
long ShowColorDialog(QWidget* owner, bool fullOpen, long initialColor);

// filter: "label|pattern|label|pattern..." (patterns of one entry separated by ";");
// filterIndex counts from 1 and is set on OK. Flags: FileDialogFlags of Ui.h; the open dialog
// always adds Explorer. The chosen path, or "" on cancel (the index is then left alone). A save
// dialog given a title shows it in place of its plain one.
QString ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                           QWidget* owner, int& filterIndex);
QString ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                           QWidget* owner, int& filterIndex, const QString& title = {});

// Asks before replacing a file that a save dialog did not confirm (the file written is not the one
// chosen, the name was not chosen in a dialog at all, or the replacing loses something the file
// holds, which `loses` then says). True when the answer is Yes.
bool ConfirmReplace(const QString& path, const QString& loses = {});

// True on OK, after the chosen printer became the current printer (CurrentPrinter) with the
// chosen settings; false on cancel, the current printer left as it was.
bool ShowPrinter(QWidget* owner, long flags);
