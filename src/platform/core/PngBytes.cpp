/*
 * Encodes a QImage as PNG file bytes in memory, either through Qt's PNG writer or, the Fast way,
 * straight through libpng a band of rows at a time. PngWriter keeps the libpng structures and the
 * growing bytes in State. Start writes the header, Rows writes scanlines and End closes the file,
 * each setting its own jump point, because libpng reports errors by jumping back through Fail.
 * Calls go constructor, add until every row is in, then finish; after any failure every later call
 * gives up.
 */
#include "PngBytes.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSysInfo>
#include <algorithm>
#include <png.h>

// ok turns false at the first failure and stays so; rows counts the rows handed on so far, which
// finish compares with the height.
struct PngWriter::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QByteArray bytes;
    QSize size;
    bool alpha = false;
    int rows = 0;
    bool ok = true;
};

namespace {
// libpng's error handler drops the message and jumps back to whichever of Start, Rows or End armed
// the buffer, which then returns false.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Quiet(png_structp, png_const_charp) {}

// A throwing append is only noted inside the catch, and the jump is made after it, since jumping
// out of a handler would leave the exception unfinished.
void Append(png_structp png, png_bytep data, size_t size)
{
    bool appended = true;
    try {
        static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
    } catch (...) {
        appended = false;
    }
    if (!appended)
        Fail(png, nullptr);
}

void Flush(png_structp) {}

// libpng reports a failure with a long jump back into the function that called it: these own
// nothing that such a jump would leak.
bool Start(png_structp png, png_infop info, QByteArray* bytes, const QSize& size, bool alpha,
           int dotsPerMeter)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, bytes, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Trying every filter on every row, libpng's default, takes longer than the compression.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    if (dotsPerMeter > 0)
        png_set_pHYs(png, info, png_uint_32(dotsPerMeter), png_uint_32(dotsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The rows come as 32-bit pixels, alpha or filler on top.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // QImage's 32-bit pixels are 0xAARRGGBB words, so memory holds B, G, R, A on a
        // little-endian machine and A, R, G, B on a big-endian one.
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else if (alpha) {
        png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    return true;
}

bool Rows(png_structp png, const QImage& band, int first, int count)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = first; y < first + count; ++y)
        png_write_row(png, band.constScanLine(y));
    return true;
}

bool End(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}
}

PngWriter::PngWriter(const QSize& size, bool alpha, int dotsPerMeter) : d(std::make_unique<State>())
{
    d->size = size;
    d->alpha = alpha;
    // Room for the file as a drawing usually compresses, taken as it fills: growing in steps
    // would copy it over and over.
    d->bytes.reserve(qsizetype(std::min(qint64(size.width()) * size.height() / 4, qint64(1) << 28)));
    d->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    d->info = d->png ? png_create_info_struct(d->png) : nullptr;
    d->ok = d->info && !size.isEmpty()
         && Start(d->png, d->info, &d->bytes, size, alpha, dotsPerMeter);
}

PngWriter::~PngWriter()
{
    png_destroy_write_struct(&d->png, &d->info);
}

bool PngWriter::add(const QImage& band, int first, int count)
{
    // Clipped to the rows the band still has and the picture still needs: with height 100, 90 rows
    // in and a 64-row band from row 0, count becomes 10.
    count = std::min({count, band.height() - first, d->size.height() - d->rows});
    if (!d->ok || band.width() != d->size.width() || first < 0 || count <= 0)
        return d->ok = false;
    const QImage::Format format = d->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // A band already in the wanted format is read in place from row first; otherwise only the rows
    // needed are copied and converted, so they start at row 0.
    const QImage rows = band.format() == format ? band : band.copy(0, first, band.width(), count).convertToFormat(format);
    d->ok = !rows.isNull() && Rows(d->png, rows, band.format() == format ? first : 0, count);
    d->rows += count;
    return d->ok;
}

QByteArray PngWriter::finish()
{
    if (!d->ok || d->rows != d->size.height() || !End(d->png, d->info))
        return {};
    return std::move(d->bytes);
}

QByteArray PngBytes(const QImage& image, PngCompression compression)
{
    QByteArray png;
    if (image.isNull())
        return png;
    // Fast writes the image as one band, its horizontal resolution recorded for both axes.
    if (compression == PngCompression::Fast) {
        PngWriter writer(image.size(), image.hasAlphaChannel(), image.dotsPerMeterX());
        writer.add(image, 0, image.height());
        return writer.finish();
    }
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "PNG");
    // Half an encoded picture is no picture.
    if (!writer.write(image))
        return {};
    return png;
}
