// Fuzzes the canvas file reader: any bytes either load or raise the program's error, never
// crash, leak or trip a sanitizer; what loads writes a file that reads back the same; and what
// loads is indexed, hit-tested and drawn, as the view draws it and in full detail as a picture.
#include "AppError.h"
#include "FuzzApp.h"
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int Side = 48;

void IndexAndPaint(CanvasModel& canvas)
{
    canvas.SelectAll(); // handles too
    CanvasIndex index(canvas);
    CanvasRenderer renderer(canvas, index);
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const QRectF area(0, 0, Side, Side);
    RenderOptions screen;
    screen.detail = RenderOptions::Detail::Interactive;
    screen.grid = true;
    screen.selection = true;
    renderer.paint(p, CanvasMapping::atZoom(QPointF(0, 0), 100, 100), area, screen);
    // The whole diagram, fitted into the image.
    const QRectF all = canvas.diagramRect();
    const double widest = std::max(all.width(), all.height()) / 15;
    const double zoom = widest > 0 ? std::min(100.0, 100.0 * Side / widest) : 100.0;
    renderer.paint(p, CanvasMapping::atZoom(all.topLeft(), zoom, zoom), area, RenderOptions());
    p.end();
    for (int i = 0; i < std::min(canvas.nodeCount(), 8); ++i) {
        const QPointF centre = canvas.nodeAt(i)->bounds().center();
        index.nodeAt(centre);
        index.linkAt(centre, 60);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartApplication<QGuiApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CanvasModel canvas;
    try {
        canvas.loadFromBytes(bytes);
    } catch (const AppError&) {
        if (canvas.nodeCount() != 0 || canvas.linkCount() != 0) {
            std::fprintf(stderr, "a refused file left items on the canvas\n");
            std::abort();
        }
        return 0;
    }
    const QByteArray written = canvas.saveToBytes();
    CanvasModel again;
    again.loadFromBytes(written);
    if (again.saveToBytes() != written) {
        std::fprintf(stderr, "a loaded file does not read back the same after a save\n");
        std::abort();
    }
    IndexAndPaint(canvas);
    return 0;
}
