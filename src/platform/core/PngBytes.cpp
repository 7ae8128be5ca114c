#include "PngBytes.h"

#include <QBuffer>
#include <QImageWriter>

QByteArray PngBytes(const QImage& image, PngCompression compression)
{
    QByteArray png;
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "PNG");
    // Qt maps a PNG quality of 100 down to 0 onto zlib levels 0 to 9; 80 gives level 1.
    if (compression == PngCompression::Fast)
        writer.setQuality(80);
    // Half an encoded picture is no picture.
    if (!writer.write(image))
        return {};
    return png;
}
