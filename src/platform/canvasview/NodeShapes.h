#pragma once
// The drawings behind the shape numbers a node carries. Shapes 0 to 15 are the basic figures and
// 50 to 77 the flow-chart symbols; any other number is drawn as a rectangle. The orientation
// (0 to 3) turns a shape by that many quarter turns clockwise inside its box, so an east triangle
// at orientation 1 points south and still fills the box.
#include <QList>
#include <QPainterPath>
#include <QRectF>

// How the bevelled rectangles (shapes 9 to 12) shade their edges.
enum class ShapeEdge { None, Bump, Etched, Raised, Sunken };

struct NodeShape {
    // Drawn first, each filled and outlined (the sheets behind a multi-document).
    QList<QPainterPath> backs;
    // The figure itself: filled, outlined, and the line where links end.
    QPainterPath outline;
    // Inner lines drawn with the border pen and never filled.
    QPainterPath details;
    // The part of the box where the text reads well (inside an ellipse, a diamond...); it lies
    // wholly inside the figure, so that text kept within it never crosses the outline.
    QRectF textBox;
    ShapeEdge edge = ShapeEdge::None;
};

// The shape of the given number and orientation fitted into box (any units).
NodeShape MakeNodeShape(int shape, int orientation, const QRectF& box);

// Whether a number names a shape of its own (the others are drawn as rectangles).
bool IsKnownShape(int shape);
// Whether the shape is its plain box (a rectangle, with or without bevelled edges).
bool IsBoxShape(int shape);
