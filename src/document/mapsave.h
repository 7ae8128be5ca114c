#pragma once
// Writing the whole map of a window into its map file: every slice with its nodes, links and
// link points, the groups, levels, hyperlinks and attachments.
class DocumentWindow;

// Saves the window's map into the file its document path names (asked for when the map is
// untitled). A complete new copy of the blank map is written in the map's folder in one
// transaction, compacted, flushed to disk and only then renamed over the map file, keeping the
// file's permissions: whatever fails, the map file is as it was and no copy is left.
// True when the map was written; false when no file was chosen or the blank map is no database.
// Any other failure raises with "DoSave" added to its source.
bool DoSave(DocumentWindow& window);
