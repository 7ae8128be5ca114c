#pragma once
#include <QByteArray>
#include <QImage>

// How hard the encoder squeezes: Default is zlib's usual level; Fast the quickest level, for
// large pictures made in bulk (for drawings it costs little in size, often nothing).
enum class PngCompression { Default, Fast };

// The image as the bytes of a PNG file; empty for a null image or one that could not be encoded.
QByteArray PngBytes(const QImage& image, PngCompression compression = PngCompression::Default);
