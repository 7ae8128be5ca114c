#include "CanvasPictures.h"

#include "AppError.h"
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasRenderer.h"
#include "Units.h"
#include "PngBytes.h"
#include "RenderMetrics.h"
#include "ReplaceFile.h"
#include "SvgWriter.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
const QString Source = QStringLiteral("Canvas");
constexpr double MarginPx = 10;
constexpr double MaxSide = 8000;
// A PNG picture is drawn in bands of rows of about this size, one after the other.
constexpr int BandBytes = 8 << 20;
constexpr int BandOverlap = 8;
const char* const SvgType = "image/svg+xml";

struct Picture {
    CanvasIndex index;
    QRectF area;  // twips
    QSize size;   // pixels
    CanvasMapping map;

    // pixels, when valid, is the image's size; else zoom 100, smaller for a very large diagram.
    Picture(const CanvasModel& canvas, const ItemFilter& only, const QSize& pixels = {}) : index(canvas)
    {
        QRectF box;
        for (const CanvasItem* item : canvas.drawingOrder())
            if (!item->Hidden() && (!only || only(item)))
                box |= index.paintBounds(item);
        const double margin = MarginPx * TwipsPerPixel;
        area = box.isNull() ? QRectF(0, 0, 2 * margin, 2 * margin) : box.adjusted(-margin, -margin, margin, margin);
        double zoom = 100;
        const double widest = std::max(area.width(), area.height()) / TwipsPerPixel;
        if (widest > MaxSide)
            zoom = 100 * MaxSide / widest;
        map = CanvasMapping::atZoom(area.topLeft(), zoom, zoom);
        // Rounding may not push a side past the largest.
        auto side = [](double pixels) { return int(Bounded(std::ceil(pixels - 1e-6), 1, MaxSide)); };
        size = QSize(side(area.width() * map.sx), side(area.height() * map.sy));
        if (pixels.isValid()) {
            size = pixels.expandedTo(QSize(1, 1));
            map = CanvasMapping::atZoom(area.topLeft(), 100 * size.width() * TwipsPerPixel / area.width(),
                                        100 * size.height() * TwipsPerPixel / area.height());
        }
    }

    // The whole picture, or that many of its rows from top on.
    void draw(QPainter& p, const CanvasModel& canvas, const ItemFilter& only, int top = 0, int rows = -1) const
    {
        RenderOptions options;
        options.only = only;
        const QRectF area(0, top, size.width(), rows < 0 ? size.height() : rows);
        CanvasRenderer(canvas, index).paint(p, map, area, options);
    }
};

// The picture as SVG into out, element by element as it is drawn; false when a byte could not be
// written.
bool WriteSvg(const CanvasModel& canvas, const ItemFilter& only, QIODevice& out)
{
    const Picture picture(canvas, only);
    SvgWriter svg(&out, picture.size);
    QPainter p(&svg);
    if (!p.isActive())
        return false;
    picture.draw(p, canvas, only);
    return p.end() && svg.ok();
}

// The new file of a replacing write, as a device to stream into.
class ReplacingDevice : public QIODevice {
public:
    explicit ReplacingDevice(ReplacingFile& file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        return m_file.write(QByteArray::fromRawData(data, size)) ? size : -1;
    }

private:
    ReplacingFile& m_file;
};

std::unique_ptr<QMimeData> PictureData(const CanvasModel& canvas, const ItemFilter& only)
{
    auto data = std::make_unique<QMimeData>();
    const QImage image = CanvasPictureImage(canvas, only);
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), PngBytes(image));
    data->setData(QString::fromLatin1(SvgType), CanvasPictureSvg(canvas, only));
    return data;
}
}

QRectF CanvasPictureArea(const CanvasModel& canvas, const ItemFilter& only)
{
    return Picture(canvas, only).area;
}

QImage CanvasPictureImage(const CanvasModel& canvas, const ItemFilter& only)
{
    return CanvasPictureImage(canvas, QSize(), only);
}

QImage CanvasPictureImage(const CanvasModel& canvas, const QSize& pixels, const ItemFilter& only)
{
    const Picture picture(canvas, only, pixels);
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    picture.draw(p, canvas, only);
    p.end();
    return image;
}

QByteArray CanvasPicturePng(const CanvasModel& canvas, const QSize& pixels, double dpi)
{
    const Picture picture(canvas, {}, pixels);
    const int width = picture.size.width(), height = picture.size.height();
    // Each band is drawn with a few rows more on either side, which are left out: lines cut at
    // an image's edge are smoothed a little differently next to it.
    const int rows = std::clamp(BandBytes / (4 * width), 1, height);
    QImage band(width, rows + 2 * BandOverlap, QImage::Format_RGB32);
    if (band.isNull())
        return {};
    PngWriter png(picture.size, false, int(std::lround(dpi / 0.0254)));
    for (int top = 0; top < height; top += rows) {
        band.fill(Qt::white);
        QPainter p(&band);
        p.translate(0, BandOverlap - top);
        picture.draw(p, canvas, {}, top - BandOverlap, band.height());
        p.end();
        if (!png.add(band, BandOverlap, rows))
            break;
    }
    return png.finish();
}

QByteArray CanvasPictureSvg(const CanvasModel& canvas, const ItemFilter& only)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteSvg(canvas, only, buffer);
    return bytes;
}

void SaveCanvasImage(const CanvasModel& canvas, int kind, const QString& path)
{
    if (kind == 1) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("There is no clipboard"), Source);
        QGuiApplication::clipboard()->setMimeData(PictureData(canvas, {}).release());
        return;
    }
    if (kind != 0)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"), Source);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists())
        Raise(ErrNo::PathNotFound, QStringLiteral("Path not found"), Source);
    // Written beside the old file as it is drawn, and renamed over it once whole: a full disk
    // keeps the old one. A link at the name is replaced, never written through.
    ReplacingFile file(path, AtLink::Replace);
    ReplacingDevice out(file);
    if (!file.isOpen() || !WriteSvg(canvas, {}, out) || !file.commit())
        Raise(75, QStringLiteral("Path/File access error"), Source);
}

std::unique_ptr<QMimeData> CopiedItemsData(const CanvasModel& canvas)
{
    // The copied items: the selected nodes and the links between two of them.
    const ItemFilter copied = [](const CanvasItem* item) {
        if (item->isNode())
            return item->IsSelected();
        const CanvasLink* l = static_cast<const CanvasLink*>(item);
        return l->OriginNode()->IsSelected() && l->DestinationNode()->IsSelected();
    };
    std::unique_ptr<QMimeData> data = PictureData(canvas, copied);
    data->setData(QString::fromLatin1(CanvasModel::MimeType), canvas.Copy());
    return data;
}
