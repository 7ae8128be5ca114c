#pragma once
// The commands of the Edit, View, Layout and Help menus, each given the window it runs in. The
// dispatcher (frmMain_Commands.cpp) calls them by key inside its frame: wait cursor, error box.
// Each works on the window's current slice, taken anew at every call.
class CanvasModel;
class frmMain;

// Edit (frmMain_Edit.cpp). Cut, copy and paste go to the focused text field when one has the
// keyboard focus, else to the current canvas.
void EditUndo(frmMain& w);
void EditRedo(frmMain& w);
void EditCut(frmMain& w);
void EditCopy(frmMain& w);
void EditPaste(frmMain& w);
void EditCopyClipboard(frmMain& w);
// The properties of the current slice's selected node, else of its selected link.
void EditProperties(frmMain& w);

// View (frmMain_View.cpp).
void ViewGrid(frmMain& w);
void ViewSnapGrid(frmMain& w);
void ViewZoom100(frmMain& w);
void ViewZoom150(frmMain& w);
void ViewZoom75(frmMain& w);
void ViewZoomFit(frmMain& w);
void ViewBackgroundColor(frmMain& w);
void ViewBackgroundPicture(frmMain& w);
void ViewBackgroundClear(frmMain& w);
void ViewTimeline(frmMain& w);
void ViewTimelineSetup(frmMain& w);
void ViewDefaultNode(frmMain& w);
void ViewLevels(frmMain& w);
void ViewGroups(frmMain& w);
void ViewStartup(frmMain& w);

// Layout and Help (frmMain_Layout.cpp).
void LayoutHExecute(frmMain& w);
void LayoutTreeExecute(frmMain& w);
void LayoutHOptions(frmMain& w);
void LayoutTreeOptions(frmMain& w);
void HelpHelp(frmMain& w);
void HelpWeb(frmMain& w);

// The window's current canvas; raises 91 while it shows none.
CanvasModel& CurrentCanvasOf(frmMain& w);
// The timeline arrangement a slice asks for: its TM_ALIGN entry read as a number and rounded to
// a whole number, 0 when the entry is missing, empty or no number.
int SliceArrangement(const CanvasModel& canvas);
