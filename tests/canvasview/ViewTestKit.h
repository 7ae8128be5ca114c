#pragma once
// Fixtures shared by the canvas view tests.
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasRenderer.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QXmlStreamReader>
#include <functional>

namespace kit {

inline CanvasNode* Box(CanvasModel& c, double left, double top, double width, double height, OleColor fill = RGB(255, 255, 255))
{
    CanvasNode* n = c.Nodes().Add(left, top, width, height);
    n->setFillColor(fill);
    return n;
}

// A text without a figure, for labels.
inline CanvasNode* Label(CanvasModel& c, double left, double top, double width, const QString& text)
{
    CanvasNode* n = c.Nodes().Add(left, top, width, 300);
    n->setTransparent(true);
    n->setDrawStyle(5);
    n->setDescription(text);
    n->setSelectable(false);
    return n;
}

inline const QStringList& ShapeNames()
{
    static const QStringList names{
        "Ellipse", "Rectangle", "Round Rectangle", "Losange", "North Triangle", "South Triangle", "East Triangle",
        "West Triangle", "Hexagon", "Edge Bump", "Edge Etched", "Edge Raised", "Edge Sunken", "Triangle", "Pentagon",
        "Octogon", "Process", "Alternate Process", "Decision", "Data", "Predefined Process", "Internal Storage",
        "Document", "Multi Document", "Termination", "Preparation", "Manual Input", "Manual Operation", "Connector",
        "Off Page Connection", "Card", "Punched Tape", "Summing Junction", "Or", "Collate", "Sort", "Extract", "Merge",
        "Stored Data", "Delay", "Sequential Access", "Magnetic Disk", "Direct Access Storage", "Display"};
    return names;
}

inline QList<int> ShapeNumbers()
{
    QList<int> numbers;
    for (int s = 0; s <= 15; ++s)
        numbers << s;
    for (int s = 50; s <= 77; ++s)
        numbers << s;
    return numbers;
}

// Draws the items of the canvas at zoom 100 with the diagram's origin at the image's corner.
inline QImage Render(const CanvasModel& c, const CanvasIndex& index, QSize size, double zoom = 100)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    RenderOptions options;
    CanvasRenderer(c, index).paint(p, CanvasMapping::atZoom(QPointF(0, 0), zoom, zoom), QRectF(QPointF(0, 0), size), options);
    return image;
}

inline int CountColor(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    return n;
}

inline bool Near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// Walks an SVG picture: element is called with the reader at the start of each element other
// than groups and clip paths, and with the outline (its path data) of the clip it lies in, empty
// for none. False where the picture is not well formed.
inline bool SvgElements(const QByteArray& svg, const std::function<void(QXmlStreamReader&, const QString& clip)>& element)
{
    QHash<QString, QString> clips;
    QStringList in{QString()};
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("g"))
            in.removeLast();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("clipPath")) {
            const QString id = xml.attributes().value("id").toString();
            xml.readNextStartElement();
            clips[QStringLiteral("url(#%1)").arg(id)] = xml.attributes().value("d").toString();
        } else if (xml.name() == QLatin1String("g")) {
            const QString clip = xml.attributes().value("clip-path").toString();
            in << (clip.isEmpty() ? in.last() : clips.value(clip));
        } else {
            element(xml, in.last());
        }
    }
    return !xml.hasError();
}

}
