#pragma once
// Lengths in the model are twips; the screen has 15 twips per pixel at zoom 100 (96 dpi).
#include <cmath>

constexpr double TwipsPerPixel = 15.0;
constexpr double TwipsPerPoint = 20.0;

inline double TwipsToPixels(double twips, double zoomPercent = 100.0)
{
    return twips / TwipsPerPixel * zoomPercent / 100.0;
}

inline double PixelsToTwips(double pixels, double zoomPercent = 100.0)
{
    return pixels * TwipsPerPixel * 100.0 / zoomPercent;
}

// Whole twips where whole numbers are asked for: halves round to even.
inline double WholeTwips(double twips) { return std::nearbyint(twips); }
