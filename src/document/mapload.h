#pragma once
// Reading a whole map file into a window: its groups and levels, one canvas and tab per slice
// with the slice's nodes and links, its hyperlinks and attachments.
class DocumentWindow;
class QString;

// Loads the file named by the window's document path (asked for when the path is empty).
// True when the whole map was read; false when no file was chosen, when the file was a canvas
// file (loaded into the first canvas of an untitled window), or when the resource guard stopped
// the load. Any failure raises with "DoLoad" added to its source; a failed or stopped load
// leaves the window untitled, so that the half-read map is never saved over the file. So does a
// map read whole but for embedded attachments that are damaged in the file (left out, and named
// in a box).
bool DoLoad(DocumentWindow& window);

// Raises NotAMapOrCanvas, naming the file and what is wrong with it, unless the file is a map
// file or a canvas file that can be read. The file is only read.
void CheckMapOrCanvasFile(const QString& path);
