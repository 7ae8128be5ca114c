#pragma once
// The comma-separated import of one slice: the exchange file is read and checked whole before
// anything changes, then built onto a canvas under fresh keys in one undo step. A bad file never
// leaves half an import: it is reported with its line, and the slice, its undo, the dirty flag
// and the file stay as they were.
#include "ImportMapFile.h"

class CanvasModel;

// Builds the checked records onto the canvas of a window (WindowOf): every node and link new, the
// nodes under fresh keys and with group and level entries naming the window's groups and levels
// by name, links without a key; then the slice's timeline is arranged, the progress bar runs
// and is set back to 0, and the document is marked changed. With replace the canvas is cleared
// first. Clearing, building and arranging are one undo step; when any of it fails, what it changed
// is taken back and the history stays as it was.
// Errors pass up with "ImportMap".
void ImportMap(CanvasModel& canvas, const ExchangeFile& file, bool replace = false);
// Reads and checks the file at path, then builds it onto the canvas as above.
void ImportMap(CanvasModel& canvas, const QString& path, bool replace = false);
