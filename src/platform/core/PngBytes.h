#pragma once
#include <QByteArray>
#include <QImage>
#include <memory>

// How hard the encoder squeezes: Default is zlib's usual level; Fast the quickest level, each row
// stored as its difference from the row above, for large pictures made in bulk (for drawings it
// costs little in size, often nothing).
enum class PngCompression { Default, Fast };

// The image as the bytes of a PNG file; empty for a null image or one that could not be encoded.
QByteArray PngBytes(const QImage& image, PngCompression compression = PngCompression::Default);

// A PNG file written the Fast way a band of rows at a time, top to bottom, so that a picture of
// any height need never be held whole. The file records dotsPerMeter as its resolution.
class PngWriter {
public:
    PngWriter(const QSize& size, bool alpha, int dotsPerMeter);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Adds count rows of band from its row first on (band is as wide as the picture); false once
    // anything failed.
    bool add(const QImage& band, int first, int count);
    // The file once every row is in; empty when anything failed.
    QByteArray finish();

private:
    struct State;
    std::unique_ptr<State> d;
};
