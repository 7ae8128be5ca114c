#pragma once
// Small builders shared by the rich-text tests.
#include "Font.h"
#include "PngBytes.h"

#include <QImage>

namespace kit {

inline Font MakeFont(const QString& name, double size, bool bold = false, bool italic = false, bool underline = false)
{
    Font f;
    f.Name = name;
    f.setSize(size);
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    return f;
}

// A PNG of one colour; dotsPerMeter 0 leaves the resolution Qt gives.
inline QByteArray Png(int w, int h, Qt::GlobalColor color = Qt::darkCyan, int dotsPerMeter = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    if (dotsPerMeter) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    return PngBytes(image);
}

}
