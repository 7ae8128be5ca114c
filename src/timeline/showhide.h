#pragma once
// Showing and hiding the timeline of a slice: all of it after the window's View > Timeline check,
// or one month at a time. Hidden month nodes keep their place in the date order; the arrangement
// gives them no room. A month's timeline links are hidden and shown with it, so that none points
// at the empty place of a hidden month.
class CanvasModel;
class CanvasNode;
class DocumentWindow;

// Hides the month nodes of the canvas (the window's current canvas when none is given), and the
// timeline links of their days whose dated node is visible, when the window's View > Timeline is
// not checked; shows them when it is. Month nodes take the width of the timeline template node
// when the canvas has one. Nothing is arranged and the map is not marked changed. One undo step.
void ShowHideTimelineNodes(DocumentWindow& window, CanvasModel* canvas);

// Shows the hidden month nodes of the canvas again (only timeline month nodes: a user's node
// hidden by the group and level filter stays hidden) with the timeline links of their visible
// dated nodes, gives the visible months the template's look and size, and arranges the timeline.
// One undo step.
void DoUnHideTimelineNodes(CanvasModel& canvas);

// Hides the month node of the canvas and the timeline links of its days whose dated node is
// visible. Nothing is arranged: the caller lays the timeline out again.
void HideTimelineMonth(CanvasModel& canvas, CanvasNode& month);
