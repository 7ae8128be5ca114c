#pragma once
// A picture on a node or behind a canvas: the bytes of the file it came from (any format the
// image readers know) and, decoded on first use, the image itself. Copies share one block.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class CanvasPicture {
public:
    CanvasPicture() = default; // no picture

    // Keeps the bytes as they are; raises "Invalid picture" (481) when no image reader takes them.
    static CanvasPicture fromData(const QByteArray& bytes);
    // A picture made in memory is kept as PNG; a null image gives no picture.
    static CanvasPicture fromImage(const QImage& image);
    // Reads a picture file: 53 when it is missing, 481 when it holds no picture, 75 for anything
    // but a regular file of at most MaxFileBytes (a named pipe or a device is refused at once).
    static CanvasPicture fromFile(const QString& path);
    // More than the image readers decode (their limit is 256 MB of pixels).
    static constexpr qint64 MaxFileBytes = qint64(256) << 20;

    bool isNull() const { return !d; }
    QByteArray data() const;
    // The decoded image; a null image when the bytes cannot be decoded after all.
    QImage image() const;
    QSize size() const { return image().size(); }

    // Equal when the bytes are equal.
    bool operator==(const CanvasPicture& o) const;
    bool operator!=(const CanvasPicture& o) const { return !(*this == o); }
    size_t hash() const;

private:
    struct Data;
    std::shared_ptr<Data> d;
};
