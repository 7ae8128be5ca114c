#pragma once
// Every stored property of nodes and links, with its name (the name used in files) and its kind.
// One table serves the canvas file, the undo records and the change notifications.
#include "CanvasPicture.h"
#include "Font.h"
#include "OleColor.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <variant>

// What a change touches, so that a view knows what to redo: Geometry moves or resizes the item,
// Look changes its drawing only, Visibility is Hidden, Selection is IsSelected, Order the
// drawing order, Data what is never drawn (key, tag, flags).
enum class CanvasAspect : quint8 { Geometry, Look, Visibility, Selection, Order, Data };

enum class NodeProp : quint8 {
    Left, Top, Width, Height,
    Shape, ShapeOrientation, DrawStyle, DrawWidth, xTextMargin, yTextMargin, Shadow, PicturePos,
    Description, Font, BorderColor, FillColor, ForeColor, Hidden, Selectable, Picture, Tag, Marked,
    AutoSize, Event, Transparent, Alignment,
    Count_
};
constexpr int NodePropCount = int(NodeProp::Count_);

enum class LinkProp : quint8 {
    Style, ArrowSource, ArrowDest, ArrowMiddle, ArrowSizeSource, ArrowSizeDest, ArrowSizeMiddle,
    DrawStyle, DrawWidth, JumpStyle, Text, Font, ForeColor, LineColor, Hidden, Selectable, Rigid,
    Oriented, Marked, PointLockA, PointLockB, DestEndFixed, Points,
    Count_
};
constexpr int LinkPropCount = int(LinkProp::Count_);

enum class PropType : quint8 { Bool, Int, Double, Color, Text, Font, Picture, Points };

struct PropInfo {
    const char* name;
    PropType type;
    CanvasAspect aspect;
};

const PropInfo& PropertyInfo(NodeProp p);
const PropInfo& PropertyInfo(LinkProp p);

// A property value; OleColor (unsigned) stands apart from int.
using CanvasValue = std::variant<bool, int, double, OleColor, QString, ::Font, CanvasPicture, QList<QPointF>>;

// Exact equality, but for fonts, which follow their own rule (Font.h): a change of a font name's
// case is a change, one beyond the fourth decimal of a size is none.
bool SameValue(const CanvasValue& a, const CanvasValue& b);

// How far from 0 a real value (a position, a size, a point of a link, a width, a font's size) may
// lie, either way: in twips far beyond any diagram, yet near enough that every conversion to whole
// pixels stays in range.
constexpr double MaxRealValue = 1e9;
// The nearest value within MaxRealValue (0 for NaN), for values the canvas works out itself.
double BoundedReal(double v);

// The value in the kind the property keeps: numbers convert between whole, real and colour
// values (a real number must be finite and within MaxRealValue, a whole one fit), a font's size
// is kept to 4 decimals; anything else raises 13, a number out of range 380.
CanvasValue CoerceValue(PropType type, const CanvasValue& v);
