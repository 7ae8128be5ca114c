/*
 * Equality and hashing of a node look over all its fields. The picture is compared with its own ==
 * and hashed through its own hash().
 */
#include "NodeLook.h"

#include "CanvasProperty.h"

#include <QHashFunctions>

bool NodeLook::operator==(const NodeLook& o) const
{
    // Every field takes part; a field added to NodeLook needs adding both here and in hash, or
    // equal looks could hash apart.
    return Shape == o.Shape && ShapeOrientation == o.ShapeOrientation && DrawStyle == o.DrawStyle
        && DrawWidth == o.DrawWidth && xTextMargin == o.xTextMargin && yTextMargin == o.yTextMargin
        && Shadow == o.Shadow && PicturePos == o.PicturePos && AutoSize == o.AutoSize && Alignment == o.Alignment
        && BorderColor == o.BorderColor && FillColor == o.FillColor && ForeColor == o.ForeColor
        && Transparent == o.Transparent && Font == o.Font && Picture == o.Picture;
}

size_t NodeLook::hash() const
{
    // Picture goes in as its own hash value, after the other fields in the same order as
    // operator==.
    return qHashMulti(0, Shape, ShapeOrientation, DrawStyle, DrawWidth, xTextMargin, yTextMargin, Shadow, PicturePos,
                      AutoSize, Alignment, BorderColor, FillColor, ForeColor, Transparent, Font, Picture.hash());
}
