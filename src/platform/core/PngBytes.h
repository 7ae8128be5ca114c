#pragma once
#include <QByteArray>
#include <QImage>

// The image as the bytes of a PNG file; empty for a null image.
QByteArray PngBytes(const QImage& image);
