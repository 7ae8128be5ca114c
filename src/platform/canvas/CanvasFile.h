#pragma once
// The canvas file: UTF-8 JSON text.
//
//   {"format": "quillmere-canvas", "version": 1,
//    "pictures": ["<base64 of a picture file's bytes>", ...],
//    "nodes": [{"id": 0, "zOrder": 3, "Key": "...", "Left": 120, ... every node property ...,
//               "Font": {"Name": "Arial", "Size": 8.25, "Bold": false, ...}, "Picture": 0 or null}],
//    "links": [{"Origin": 0, "Destination": 1, "zOrder": 4, "Key": "", ... every link property ...,
//               "Points": [[x, y], ...]}]}
//
// Nodes and links are listed in collection order; "id" numbers the nodes within the file and
// links name their ends by it; "zOrder" gives the drawing order (lowest at the back). A reader
// fills a property that is absent with its default and passes over names it does not know; it
// refuses a file whose format is another, whose version is newer, or whose content breaks these
// rules, before anything reaches a canvas.
#include "AppError.h"
#include "CanvasItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <vector>

class CanvasModel;
class CanvasNode;
class CanvasLink;

// Nodes and links read from a file, on no canvas yet.
class CanvasContent {
public:
    std::vector<std::shared_ptr<CanvasNode>> nodes;
    std::vector<std::shared_ptr<CanvasLink>> links;
    std::vector<CanvasItem*> order; // back to front
    bool isEmpty() const { return nodes.empty() && links.empty(); }
};

namespace CanvasFile {
inline constexpr char Format[] = "quillmere-canvas";
inline constexpr int Version = 1;
// The error raised for a file that is no canvas file of a version this program reads.
inline constexpr long InvalidFormat = ErrNo::InvalidFileFormat;
// A file larger than this is refused unread: no slice, pictures and all, comes near it.
inline constexpr qint64 MaxBytes = qint64(512) << 20;

// Every node and link of the canvas, or only the selected nodes with the links between them.
QByteArray Write(const CanvasModel& canvas, bool selectionOnly);
// Raises InvalidFormat for anything but a well-formed canvas file of this or an older version.
CanvasContent Read(QByteArrayView bytes);
}
