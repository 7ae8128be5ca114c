#pragma once
// Dating a node: a timeline link from the node to the hidden day node of its date. The node keeps
// at most one such link; the timeline is configured first when it is not yet, and arranged after.
#include <QString>

class CanvasModel;
class CanvasNode;

// Links the node to the day node of dayText ("05 March 2004"), made with its month node when
// missing, after removing the node's old timeline links (links at either end that are marked and
// not selectable; their day nodes stay). When the canvas has no timeline template node, or one
// that was never given a size, it asks whether to set the timeline up now: Yes shows the setup
// dialog, and a dialog left without OK, like No, stores the dialog's first settings. Then the
// timeline is arranged, which marks the map changed. Errors pass up; what was done stays done.
void AddTimelineLink(CanvasModel& canvas, CanvasNode& node, const QString& dayText);
