#pragma once
// Colours stay 32-bit Windows values (0x00BBGGRR, system colours 0x800000nn) everywhere
// but at the moment of drawing.
#include <QColor>
#include <cstdint>

using OleColor = std::uint32_t;

constexpr OleColor RGB(int r, int g, int b)
{
    return OleColor(r & 0xFF) | (OleColor(g & 0xFF) << 8) | (OleColor(b & 0xFF) << 16);
}

constexpr bool IsSystemColor(OleColor c) { return (c & 0xFF000000u) == 0x80000000u; }

// A system colour becomes the plain colour it stands for now; a plain colour is returned as is.
// Returns false for a value that is neither (an unknown system colour index or other high bits).
bool TranslateColor(OleColor in, OleColor& out);

QColor ToQColor(OleColor c);
OleColor FromQColor(const QColor& c);
