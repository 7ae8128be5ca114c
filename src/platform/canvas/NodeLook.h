#pragma once
// The look of a node. Nodes made with the same look share one block and part from it on their
// first change, so a canvas of thousands of nodes in the default look keeps a single copy.
#include "CanvasPicture.h"
#include "Font.h"
#include "OleColor.h"

#include <QSharedData>

struct NodeLook : QSharedData {
    int Shape = 1; // a rectangle
    int ShapeOrientation = 0;
    int DrawStyle = 0;
    double DrawWidth = 1;
    int xTextMargin = 0;
    int yTextMargin = 0;
    int Shadow = 0;
    int PicturePos = 7; // centred
    int AutoSize = 0;
    int Alignment = 7; // centred both ways
    OleColor BorderColor = RGB(0, 0, 0);
    OleColor FillColor = RGB(255, 255, 255);
    OleColor ForeColor = RGB(0, 0, 0);
    bool Transparent = false;
    ::Font Font;
    CanvasPicture Picture;

    bool operator==(const NodeLook& o) const;
    size_t hash() const;
};
