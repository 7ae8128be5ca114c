#pragma once
// Pictures of a canvas: the whole diagram as an image or an SVG file (our stand-in for the
// metafile), the slice picture on the clipboard, and the picture that goes with copied items.
// Pictures are drawn at zoom 100 around the visible items, with a small margin, on the canvas's
// background; selection and grid are left out.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <functional>
#include <memory>

class QMimeData;
class CanvasModel;
class CanvasItem;

using ItemFilter = std::function<bool(const CanvasItem*)>;

// The part of the diagram (twips) a picture of the items shows.
QRectF CanvasPictureArea(const CanvasModel& canvas, const ItemFilter& only = {});
// The items as an image; a very large diagram is drawn smaller, so that no side passes 8000
// pixels.
QImage CanvasPictureImage(const CanvasModel& canvas, const ItemFilter& only = {});
// The same part of the diagram drawn over an image of the given size (at least one pixel a side),
// for a picture that is shown at a size of its own (a report prints it sharper than the screen).
QImage CanvasPictureImage(const CanvasModel& canvas, const QSize& pixels, const ItemFilter& only = {});
// The same picture as CanvasPictureImage, as the bytes of a PNG file written quickly (for
// exports) a band of rows at a time: it takes a few megabytes however large the picture. The
// file records dpi as its resolution. Empty when the picture could not be made.
QByteArray CanvasPicturePng(const CanvasModel& canvas, const QSize& pixels = {}, double dpi = 96);
QByteArray CanvasPictureSvg(const CanvasModel& canvas, const ItemFilter& only = {});

// kind 0: the whole diagram as an SVG file at path (replaced; a symbolic link there is replaced,
// not written through); kind 1: the whole diagram on the clipboard as PNG and SVG. Raises 5 for
// another kind, 75 or 76 when the file cannot be written.
void SaveCanvasImage(const CanvasModel& canvas, int kind, const QString& path);

// What the window puts on the clipboard for the canvas's Copy: its bytes, and a picture of the
// same items (the selected nodes and the links between two of them) as an image, PNG and SVG.
std::unique_ptr<QMimeData> CopiedItemsData(const CanvasModel& canvas);
