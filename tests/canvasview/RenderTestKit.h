#pragma once
// The slice as each output draws it, and what the tests of drawing look for in it: shared by the
// tests of the renderer.
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasPictures.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "SvgWriter.h"
#include "TextInk.h"
#include "ViewTestKit.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>

namespace drawn {

inline const QColor Red(255, 0, 0), Green(0, 160, 0), Blue(0, 0, 255), White(255, 255, 255);

// The middle of the dark pixels of an area, as fractions of it.
inline QPointF InkCentre(const QImage& image, const QRect& area, const QColor& ink)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (kit::Near(image.pixelColor(x, y), ink, 200)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0)
        return {-1, -1};
    return {(sx / n - area.left()) / area.width(), (sy / n - area.top()) / area.height()};
}

inline int Third(double fraction)
{
    return fraction < 1.0 / 3 ? 0 : fraction < 2.0 / 3 ? 1 : 2;
}

inline CanvasPicture SolidPicture(QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return CanvasPicture::fromImage(image);
}

// The slice drawn at a zoom by each output that draws one, as it draws: the view on screen, a
// picture file, a printed page (a PDF file at a printer's resolution, drawn back by poppler at
// twice the screen's), a slide's picture (the slice's picture area in pixels of its own, a little
// taller than wide) and an SVG picture (drawn back). With where a point of the diagram lands on it.
struct Output {
    QImage image;
    QStringList texts;     // the texts an SVG picture holds, in order
    QPointF origin;        // twips at the image's corner
    double sx = 0, sy = 0; // pixels of the image a twip
    QRectF toImage(const QRectF& twips) const
    {
        return QRectF((twips.left() - origin.x()) * sx, (twips.top() - origin.y()) * sy, twips.width() * sx,
                      twips.height() * sy);
    }
};

// The texts an SVG picture writes, in order.
inline QStringList SvgTexts(const QByteArray& svg)
{
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    return texts;
}

// An SVG picture of part of a slice (device units).
inline QByteArray SvgOfPart(const CanvasModel& c, const CanvasMapping& map, const QRectF& part)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        SvgWriter svg(&file, part.size().toSize());
        QPainter p(&svg);
        p.translate(-part.topLeft());
        const CanvasIndex index(c);
        CanvasRenderer(c, index).paint(p, map, part, RenderOptions());
    }
    return file.data();
}

// The texts an SVG picture of part of a slice (device units) writes, in order.
inline QStringList SvgTextsOfPart(const CanvasModel& c, const CanvasMapping& map, const QRectF& part)
{
    return SvgTexts(SvgOfPart(c, map, part));
}

// The slice printed at a zoom into a PDF file, as the print control draws a page: the printer's
// resolution, every detail. The part of the diagram the page shows.
inline QRectF PrintAtZoom(CanvasModel& c, int zoom, const QString& pdf)
{
    const double k = zoom / 100.0;
    const QRectF area = CanvasPictureArea(c);
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF());
    writer.setPageSize(QPageSize(area.size() / 20 * k, QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter p(&writer);
    CanvasMapping map;
    map.origin = area.topLeft();
    map.sx = map.sy = k * 1200 / 1440;
    const CanvasIndex index(c);
    CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), area.size() * map.sx), RenderOptions());
    return area;
}

inline Output DrawnAtZoom(CanvasModel& c, const QString& output, int zoom)
{
    const double k = zoom / 100.0;
    Output out;
    if (output == QLatin1String("screen")) {
        c.setxZoom(zoom);
        c.setyZoom(zoom);
        CanvasView view(&c);
        // Large enough for the whole slice.
        const QPointF corner = CanvasPictureArea(c).bottomRight() * k / 15;
        view.resize(std::max(1400, int(corner.x()) + 40), std::max(1000, int(corner.y()) + 40));
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return {};
        view.setScrollX(0);
        view.setScrollY(0);
        out.image = view.viewport()->grab().toImage();
        out.sx = out.sy = k / 15;
        return out;
    }
    const QRectF area = CanvasPictureArea(c);
    out.origin = area.topLeft();
    if (output == QLatin1String("print")) {
        const QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf")), png = dir.filePath(QStringLiteral("page"));
        PrintAtZoom(c, zoom, pdf);
        QProcess poppler;
        poppler.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, png});
        if (!poppler.waitForFinished(60000) || poppler.exitCode() != 0)
            return {};
        out.image = QImage(png + QStringLiteral(".png"));
        out.sx = out.sy = k * 192 / 1440;
        return out;
    }
    const QSize pixels(int(std::lround(area.width() / 15 * k)), int(std::lround(area.height() / 15 * k)) + 1);
    out.sx = pixels.width() / area.width();
    out.sy = pixels.height() / area.height();
    if (output == QLatin1String("picture")) {
        out.image = CanvasPictureImage(c, pixels);
        return out;
    }
    const CanvasIndex index(c);
    CanvasMapping map;
    map.origin = area.topLeft();
    map.sx = out.sx;
    map.sy = out.sy;
    if (output == QLatin1String("svg")) {
        // An SVG picture of the slice at that size, drawn back.
        QByteArray bytes;
        QBuffer file(&bytes);
        file.open(QIODevice::WriteOnly);
        {
            SvgWriter svg(&file, pixels);
            QPainter p(&svg);
            CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), pixels), RenderOptions());
        }
        out.texts = SvgTexts(bytes);
        QSvgRenderer svg(bytes);
        out.image = QImage(pixels, QImage::Format_RGB32);
        out.image.fill(Qt::white);
        QPainter p(&out.image);
        svg.render(&p);
        return out;
    }
    // As a slide's picture is drawn.
    out.image = QImage(pixels, QImage::Format_RGB32);
    out.image.fill(Qt::white);
    QPainter p(&out.image);
    CanvasRenderer(c, index).paint(p, map, QRectF(QPointF(0, 0), pixels), RenderOptions());
    return out;
}

// Texts of one, three and eight lines.
inline QStringList SizedTexts()
{
    return {QStringLiteral("Start the journey"), QStringLiteral("Carry on\r\nwith three\r\nshort lines"),
            QStringLiteral("One\r\nTwo of them\r\nThree\r\nFour and more\r\nFive\r\nSix of the lines\r\nSeven\r\nThe eighth and last")};
}

// Whether a pixel is far from the yellow fill of a node whose text runs on (textink::LongTextNode).
inline bool Inked(QRgb p)
{
    return 255 - qRed(p) + 255 - qGreen(p) + qBlue(p) > 80;
}

// Where the text of such a node has ink in an output (image, as 32-bit RGB): the pixels inside
// its shape's text area far from the fill's colour.
inline QRect TextInkIn(const Output& out, const QImage& image, const CanvasNode& n)
{
    const int border = int(std::ceil(std::max(1.0, out.sx * 15))) + 1;
    const QRectF textBox = MakeNodeShape(n.Shape(), n.ShapeOrientation(), n.bounds()).textBox;
    const QRect inside = out.toImage(textBox).toAlignedRect().adjusted(border, border, -border, -border) & image.rect();
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Inked(row[x]))
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

}
