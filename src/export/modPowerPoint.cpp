#include "modPowerPoint.h"

#include "AppError.h"
#include "BusyWindow.h"
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasPictures.h"
#include "CanvasRenderer.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "PngBytes.h"
#include "Presentation.h"
#include "Units.h"
#include "WaitCursor.h"
#include "cOpenFile.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

using slides::Presentation;
using slides::SlideLayout;

namespace {

// Room kept free beside and below a picture, and above it under a title, in points.
constexpr double Margin = 20;
// Pictures are drawn at twice the size they take on the slide, two pixels a point, so that a
// small slice enlarged to fill the slide stays sharp: a whole slide is then 1920 by 1080 pixels,
// what a full HD projector shows.
constexpr double PixelsPerPoint = 2;

// Where the layout lets a picture go, in points.
QRectF PictureArea(int layout)
{
    if (layout == LayoutTitled) {
        const QRectF box = Presentation::contentBox();
        return {box.left(), box.top() + Margin, box.width(), box.height() - Margin};
    }
    return {QPointF(0, 0), Presentation::slideSize()};
}

// The picture fitted to the area's width, or, when that makes it taller than the area, to its
// height; proportions kept (aspect is height / width).
QRectF FitPicture(const QRectF& area, double aspect)
{
    double width = area.width() - Margin;
    double height = width * aspect;
    if (area.height() < height) {
        height = area.height() - Margin;
        width = height / aspect;
    }
    return {area.left(), area.top(), width, height};
}

bool HasVisibleItems(const CanvasModel& canvas)
{
    return std::ranges::any_of(canvas.drawingOrder(), [](const CanvasItem* item) { return !item->Hidden(); });
}

// The part of the canvas that its pictures show (twips), drawn in full detail into an image of
// that many pixels, as PNG.
QByteArray SlicePng(const CanvasModel& canvas, const QRectF& area, const QSize& pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        Raise(ErrNo::OutOfMemory, QStringLiteral("Out of memory"));
    image.fill(Qt::white);
    CanvasMapping map;
    map.origin = area.topLeft();
    map.sx = pixels.width() / area.width();
    map.sy = pixels.height() / area.height();
    {
        QPainter painter(&image);
        const CanvasIndex index(canvas);
        CanvasRenderer(canvas, index).paint(painter, map, QRectF(QPointF(0, 0), pixels), RenderOptions());
    }
    // A slide's picture of a big slice has millions of pixels: the quick level keeps a whole map's
    // export short.
    const QByteArray png = PngBytes(image, PngCompression::Fast);
    if (png.isEmpty())
        Raise(ErrNo::OutOfMemory, QStringLiteral("Out of memory"));
    return png;
}

}

QString PresentationPath(const QString& file)
{
    if (file.endsWith(QLatin1String(".pptx"), Qt::CaseInsensitive))
        return file;
    // The save dialog offers "*.ppt": the file written is of the newer kind, so its name says so.
    if (file.endsWith(QLatin1String(".ppt"), Qt::CaseInsensitive))
        return file + (file.back().isUpper() ? QLatin1Char('X') : QLatin1Char('x'));
    return file + QStringLiteral(".pptx");
}

void AddPictureSlide(const CanvasModel& canvas, int layout, Presentation& presentation, const QString& title)
{
    PassUp("AddPictureSlide", [&] {
        if (layout != LayoutTitled && layout != LayoutBlank)
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
        const int slide = presentation.addSlide(layout == LayoutTitled ? SlideLayout::Title : SlideLayout::Blank, title);
        // An empty slice keeps its slide (and title) but has no picture to show.
        if (!HasVisibleItems(canvas))
            return;
        const QRectF area = CanvasPictureArea(canvas);
        const QRectF box = FitPicture(PictureArea(layout), area.height() / area.width());
        auto pixels = [](double points) { return std::max(1, int(std::lround(points * PixelsPerPoint))); };
        presentation.addPicture(slide, SlicePng(canvas, area, QSize(pixels(box.width()), pixels(box.height()))), box);
    });
}

void WritePresentation(const QString& path, const QList<SliceSlide>& slices, int layout)
{
    PassUp("WritePresentation", [&] {
        Presentation presentation;
        for (const SliceSlide& slice : slices) {
            if (!slice.Canvas)
                Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
            AddPictureSlide(*slice.Canvas, layout, presentation, slice.Title);
            // Keeps the windows painted while a large map is drawn.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        presentation.saveAs(path);
    });
}

void CreatePowerpoint(const QString& file, DocumentWindow& window, int layout, bool currentOnly)
{
    const QString path = PresentationPath(file);
    const bool written = RunHandler(QStringLiteral("Report"), QStringLiteral("cmdExpPP1_Click"), [&] {
        WaitCursor wait;
        BusyWindow busy(window);
        SliceTabStrip& tabs = window.SSTab();
        QList<SliceSlide> slices;
        if (currentOnly) {
            const int tab = tabs.TheTab();
            slices.append({window.AddFlow1(tab), tabs.TabCaption(tab + 1)});
        } else {
            for (int i = 0; i < window.CanvasCount(); ++i)
                slices.append({window.AddFlow1(i), tabs.TabCaption(i + 1)});
        }
        WritePresentation(path, slices, layout);
    });
    // The presentation program shows what was written.
    if (written)
        cOpenFile().LaunchFile(path);
}
