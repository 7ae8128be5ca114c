/*
 * Equality and hashing of a link look, both going over every field, so that two equal looks also
 * hash alike.
 */
#include "LinkLook.h"

#include "CanvasProperty.h"

#include <QHashFunctions>

// A field added to LinkLook must be added both here and in hash, or equal looks could hash apart.
bool LinkLook::operator==(const LinkLook& o) const
{
    return Style == o.Style && ArrowSource == o.ArrowSource && ArrowMiddle == o.ArrowMiddle
        && ArrowDest == o.ArrowDest && ArrowSizeSource == o.ArrowSizeSource && ArrowSizeMiddle == o.ArrowSizeMiddle
        && ArrowSizeDest == o.ArrowSizeDest && DrawStyle == o.DrawStyle && DrawWidth == o.DrawWidth
        && JumpStyle == o.JumpStyle && ForeColor == o.ForeColor && LineColor == o.LineColor && Rigid == o.Rigid
        && Oriented == o.Oriented && Font == o.Font;
}

size_t LinkLook::hash() const
{
    // The seed is 0, and the fields go in the same order as in operator==.
    return qHashMulti(0, Style, ArrowSource, ArrowMiddle, ArrowDest, ArrowSizeSource, ArrowSizeMiddle, ArrowSizeDest,
                      DrawStyle, DrawWidth, JumpStyle, ForeColor, LineColor, Rigid, Oriented, Font);
}
