#pragma once
// Operations on every node and link of one canvas: selecting all that the user can select,
// giving items new keys, and preparing a canvas file so that its items can join a document.
#include <QString>

class CanvasModel;
class DocumentWindow;
class cLevels;

// The window that shows the canvas: the first of the canvas's QObject owners that is a document
// window (a window makes its canvases its children, or its views' children). Raises 91 when none is.
DocumentWindow& WindowOf(CanvasModel& canvas);

// Sets the selection of every visible, selectable node, and of every visible, selectable link
// that starts at such a node, to the flag. A link is reached only through its origin node.
void DoSelectAll(CanvasModel& canvas, bool flag);

// Gives new keys to the nodes and links of the canvas; with selectedOnly to the selected ones
// only. A node that gets a new key loses its claim to a hyperlink (HYPER "Yes" becomes "No"):
// the document's hyperlink record stays with the key it was made for.
void ChangeGUIDs(CanvasModel& canvas, bool selectedOnly);

// Loads the canvas file at path into the scratch canvas, points the nodes' group and level
// entries into the document of the receiving canvas's window, gives every node and link a new
// key, shows or hides the timeline nodes as that window shows them, and saves the scratch
// canvas back to path. Callers pass a temporary copy, never the user's own file.
void PrepFileForImport(CanvasModel& scratch, const QString& path, CanvasModel& receiving);

// The same preparation on a canvas already in memory, one that is about to be handed over to
// the receiving canvas and thrown away: it is changed in place, without history.
void PrepCanvasForImport(CanvasModel& canvas, CanvasModel& receiving);

// Gives every node of the canvas whose LEVEL entry names one of the levels that level's colour
// as its fill colour; nodes without a level, or with a key of no level, keep theirs.
void FixLevelColors(CanvasModel& canvas, const cLevels& levels);
