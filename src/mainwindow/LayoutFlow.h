#pragma once
// One automatic layout of a slice, as the shared resource form offers it (HFlow1, TFlow1).
// LayoutExecute arranges the visible nodes that are not marked (hidden nodes, the marker nodes and
// the timeline's nodes stay where they are) and the links among them; the drawing keeps its top
// left corner, unless that puts it on the strip it is to keep clear of (the timeline's): then it
// moves across the strip the shorter way, to before it only where it fits there. Polyline and curve links take the route the layout drew; orthogonal links, and
// links the layout did not route, keep only their ends and are drawn anew between them. Links
// to nodes that stay follow their moved ends. Every position is worked out before anything
// moves: a layout that fails raises and leaves the canvas as it was.
#include "arrange.h"
#include "layouts.h"

class CanvasModel;

class LayoutFlow {
public:
    explicit LayoutFlow(layout::LayoutStyle style) : m_style(style) {}

    // Arranges the canvas as one undo step; raises, changing nothing, when the layout fails.
    void LayoutExecute(CanvasModel& canvas, const TimelineStrip& keepClear = {}) const;
    // The layouts take no options: there is nothing to show.
    void LayoutOptions() const {}

private:
    layout::LayoutStyle m_style;
};
