#pragma once
// The default node files of the application folder: Template.tnd holds the default timeline node
// ("TIMELINE TEMPLATE NODE"), Template.nd the default node ("TEMPLATE NODE"). A canvas that is
// set up loads both, and new nodes on it take the look of its "TEMPLATE NODE". This code only
// reads the files; a damaged one never stops a canvas from being set up.
class CanvasModel;

// Loads Template.tnd, then Template.nd, into the canvas (adding to what it holds), applies the
// default node's look when Template.nd was loaded, and sets the canvas's grid look (StyleOption 2,
// ColorOption light grey). A missing file is skipped; a file that cannot be read is reported
// once per process, naming it, and skipped, so the canvas keeps the built-in look.
void LoadDefaults(CanvasModel& canvas);

// Copies the look of the canvas's "TEMPLATE NODE" (shape and orientation, shadow, border style and
// width, colours, font, alignment, size mode, picture position) into its look for new nodes;
// does nothing when the canvas has no such node.
void ApplyDefaults(CanvasModel& canvas);
