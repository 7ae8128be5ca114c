#pragma once
// The presentation export: one picture slide per slice of a window's map, titled with the slice's
// tab caption or blank. The file is built in memory, written beside the target and renamed, so a
// failure leaves nothing behind; the map is only read, never changed.
#include <QList>
#include <QString>

class CanvasModel;
class DocumentWindow;
namespace slides {
class Presentation;
}

// The slide layouts the export offers, by their numbers: a title above the picture, or the
// picture alone on the whole slide.
constexpr int LayoutTitled = 8;
constexpr int LayoutBlank = 12;

// The file written for a chosen name: the name when it ends ".pptx", ".ppt" made ".pptx", else the
// name with ".pptx" added.
QString PresentationPath(const QString& file);

// Exports the window's slices in tab order (currentOnly: the selected tab's alone) with the layout
// and opens the written file with its program. Reports its own failures in the error box and
// passes nothing up.
void CreatePowerpoint(const QString& file, DocumentWindow& window, int layout, bool currentOnly);

// Appends a slide with the canvas's picture to the presentation; title is used by the titled
// layout. A canvas with nothing visible gives a slide without a picture. Errors pass up.
void AddPictureSlide(const CanvasModel& canvas, int layout, slides::Presentation& presentation, const QString& title);

// One slide to make: the canvas and its tab caption.
struct SliceSlide {
    const CanvasModel* Canvas = nullptr;
    QString Title;
};
// Writes a presentation of the slides, in order, to path (already ending in ".pptx"). Errors pass up.
void WritePresentation(const QString& path, const QList<SliceSlide>& slices, int layout);
