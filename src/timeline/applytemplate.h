#pragma once
// Applying an item of the templates bar to a window: a missing file leaves the bar, a file that
// is no template opens in its own program, and a template, after the question of clsRB, fills the
// current slice or a new one. The template's canvas file travels through a private temporary copy
// (removed however the application ends), is prepared for the window's groups, levels, keys and
// timeline view on the scratch canvas, and is loaded as one undo step; the template's own
// "DIAGRAM" marker hands its background over to the slice and goes. The template on disk is only
// read.
#include <QString>

#include <functional>

class CanvasModel;
class DocumentWindow;
class QListWidgetItem;
class QWidget;

// The window's insert of a new slice at the end, which asks the user for its name; with no
// name given it inserts nothing.
using SliceInserter = std::function<void()>;

// True when a bar item of that path and kind ("" template database, "Flat", "EXTERNAL") is a
// template: a flat one, or one whose name carries the template extension.
bool IsTemplateItem(const QString& path, const QString& tag);

// What a click on the bar item does in the window. The item is removed from its bar (deleted)
// when its file is gone. owner: the window that owns the question. Errors pass up, the item's path
// named in the description of those of reading, preparing or loading the template.
void ApplyTemplateItem(DocumentWindow& window, QListWidgetItem& item, CanvasModel& scratch,
                       const SliceInserter& DoInsertSlice, QWidget* owner = nullptr);
