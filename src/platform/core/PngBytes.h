#pragma once
#include <QByteArray>
#include <QImage>

// The image as the bytes of a PNG file; empty for a null image or one that could not be encoded.
QByteArray PngBytes(const QImage& image);
