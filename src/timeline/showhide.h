#pragma once
// Showing and hiding the timeline of a slice: all of it after the window's View > Timeline check,
// or the months hidden one by one shown again. Hidden month nodes keep their place in the date
// order; the arrangement gives them no room.
class CanvasModel;
class DocumentWindow;

// Hides the month nodes of the canvas (the window's current canvas when none is given), and the
// timeline links of their days whose dated node is visible, when the window's View > Timeline is
// not checked; shows them when it is. Month nodes take the width of the timeline template node
// when the canvas has one. Nothing is arranged and the map is not marked changed. One undo step.
void ShowHideTimelineNodes(DocumentWindow& window, CanvasModel* canvas);

// Shows the hidden month nodes of the canvas again (only timeline month nodes: a user's node
// hidden by the group and level filter stays hidden), gives the visible months the template's
// look and size, and arranges the timeline. One undo step.
void DoUnHideTimelineNodes(CanvasModel& canvas);
