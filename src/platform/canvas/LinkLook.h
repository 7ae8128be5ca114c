#pragma once
// The look of a link, shared between links like a node's look (see NodeLook.h).
#include "Font.h"
#include "OleColor.h"

#include <QSharedData>

struct LinkLook : QSharedData {
    int Style = 0; // a polyline
    int ArrowSource = 0; // 0 is no arrow
    int ArrowMiddle = 0;
    int ArrowDest = 5; // a filled arrow head
    int ArrowSizeSource = 1;
    int ArrowSizeMiddle = 1;
    int ArrowSizeDest = 1;
    int DrawStyle = 0;
    double DrawWidth = 1;
    int JumpStyle = 0;
    OleColor ForeColor = RGB(0, 0, 0);
    OleColor LineColor = RGB(0, 0, 0);
    bool Rigid = false;
    bool Oriented = false;
    ::Font Font;

    bool operator==(const LinkLook& o) const;
    size_t hash() const;
};
