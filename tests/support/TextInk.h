#pragma once
// A node whose text is far too long for it, and where its text lands in a drawing of it: the
// tests of every output that draws a slice (view, pictures, print, presentation) share them.
#include "CanvasModel.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <utility>

namespace textink {

// A node whose text runs on far beyond what its box holds, with words longer than its lines: a
// yellow figure, a black border, blue text at size 14.
inline CanvasNode* LongTextNode(CanvasModel& c, int shape, const QRectF& box = QRectF(300, 300, 3600, 2100))
{
    CanvasNode* n = c.Nodes().Add(box.left(), box.top(), box.width(), box.height());
    n->setFillColor(RGB(255, 255, 0));
    n->setShape(shape);
    n->setForeColor(RGB(0, 0, 255));
    n->setBorderColor(RGB(0, 0, 0));
    ::Font font;
    font.setSize(14);
    n->setFont(font);
    n->setDescription(QStringLiteral("Supercalifragilisticexpialidocious words run on and on, past what the node "
                                     "can hold, line after line after line after line, until its border stops "
                                     "them and the rest of them is left out of sight, as many as there are"));
    return n;
}

// The pixels of such a node's text (clearly blue, not blended with what lies around).
inline bool IsTextInk(QRgb p)
{
    return qBlue(p) > 180 && qRed(p) < 90 && qGreen(p) < 90;
}

// Text pixels that the node's yellow fill does not enclose: looking left, right, up and down from
// each, the first pixel that is neither text nor a blend must be the fill, not the border nor the
// white around the figure.
inline int TextInkOutsideTheFill(const QImage& image)
{
    auto decided = [](QRgb p) {
        const bool fill = qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) < 60;
        const bool white = qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
        const bool black = qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
        return fill ? 1 : (white || black) ? -1 : 0;
    };
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int outside = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            if (!IsTextInk(rgb.pixel(x, y)))
                continue;
            for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                int verdict = -1;
                for (QPoint at(x, y); rgb.rect().contains(at); at += step)
                    if ((verdict = decided(rgb.pixel(at))) != 0)
                        break;
                if (verdict != 1) {
                    ++outside;
                    break;
                }
            }
        }
    return outside;
}

// The rows of an image that hold text ink, as bands of rows next to each other: one a line.
inline QList<std::pair<int, int>> TextBands(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QList<std::pair<int, int>> bands;
    for (int y = 0; y < rgb.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < rgb.width() && !ink; ++x)
            ink = IsTextInk(rgb.pixel(x, y));
        if (!ink)
            continue;
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

}
