/*
 * Keeps a picture as its file bytes in a Data block shared by every copy, with the bytes' hash and
 * an image decoded on first use. fromData and fromFile keep bytes only after an image reader
 * accepts them, while fromImage stores PNG bytes along with the image it was given, so that image
 * is never decoded again.
 */
#include "CanvasPicture.h"

#include "AppError.h"
#include "PngBytes.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QHashFunctions>
#include <QImageReader>

namespace {
bool Readable(const QByteArray& bytes)
{
    // The reader only recognises a format here, so bytes that pass may still fail to decode later
    // in image().
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    return reader.canRead();
}
}

struct CanvasPicture::Data {
    QByteArray bytes;
    size_t hash = 0;
    // These are mutable so that the const image() can cache its result. A failed decode also sets
    // decoded, so the decode is not retried.
    mutable QImage image;
    mutable bool decoded = false;
};

CanvasPicture CanvasPicture::fromData(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !Readable(bytes))
        Raise(ErrNo::InvalidPicture, QStringLiteral("Invalid picture"), QStringLiteral("CanvasPicture"));
    CanvasPicture p;
    p.d = std::make_shared<Data>();
    p.d->bytes = bytes;
    p.d->hash = qHash(bytes);
    return p;
}

CanvasPicture CanvasPicture::fromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QByteArray png = PngBytes(image);
    CanvasPicture p;
    p.d = std::make_shared<Data>();
    p.d->bytes = png;
    p.d->hash = qHash(png);
    p.d->image = image;
    p.d->decoded = true;
    return p;
}

CanvasPicture CanvasPicture::fromFile(const QString& path)
{
    return fromData(ReadRegularFile(path, MaxFileBytes, QStringLiteral("CanvasPicture")));
}

QByteArray CanvasPicture::data() const
{
    return d ? d->bytes : QByteArray();
}

QImage CanvasPicture::image() const
{
    if (!d)
        return {};
    if (!d->decoded) {
        d->image = QImage::fromData(d->bytes);
        d->decoded = true;
    }
    return d->image;
}

bool CanvasPicture::operator==(const CanvasPicture& o) const
{
    if (d == o.d)
        return true;
    if (!d || !o.d)
        return false;
    // Comparing hashes first rejects most unequal pictures cheaply. Equal hashes can still
    // collide, so the bytes decide.
    return d->hash == o.d->hash && d->bytes == o.d->bytes;
}

size_t CanvasPicture::hash() const
{
    return d ? d->hash : 0;
}
