/*
 * Turns a shape number, an orientation and a box into the paths a node is drawn with.
 * MakeNodeShape normalises the box, reduces the orientation to a quarter-turn count and swaps
 * width and height for sideways turns. It then has Build draw the shape upright in a Builder box
 * at the origin and maps every path and the text box through the Turn transform into place.
 * Builder carries the upright size and the NodeShape being filled, and offers helpers that place
 * points by fractions of the box. Any number the switch does not name becomes a plain rectangle.
 */
#include "NodeShapes.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Shapes are drawn in an upright box of size w x h at the origin, then turned into place.
struct Builder {
    // The upright size, already swapped for sideways turns, so each case in Build is written once
    // for orientation 0.
    double w, h;
    // Filled in upright coordinates; MakeNodeShape copies each part out through the turn, so a
    // field not copied there is lost.
    NodeShape s;

    QPointF at(double fx, double fy) const { return {fx * w, fy * h}; }

    QPainterPath polygon(std::initializer_list<QPointF> points) const
    {
        QPainterPath p;
        p.addPolygon(QPolygonF(QList<QPointF>(points)));
        // Closing joins the last point to the first, so the outline is a closed figure whether or
        // not the list repeats its first point.
        p.closeSubpath();
        return p;
    }
    // A polygon given in fractions of the box.
    QPainterPath fractions(std::initializer_list<QPointF> points) const
    {
        QPolygonF poly;
        for (const QPointF& f : points)
            poly << at(f.x(), f.y());
        QPainterPath p;
        p.addPolygon(poly);
        p.closeSubpath();
        return p;
    }
    QRectF box() const { return {0, 0, w, h}; }
    QRectF circle() const
    {
        // The largest centred square: w=200, h=100 gives d=100 at x=50, so circular symbols stay
        // round in a wide box.
        const double d = std::min(w, h);
        return {(w - d) / 2, (h - d) / 2, d, d};
    }
    QPainterPath rounded(double radius) const
    {
        QPainterPath p;
        p.addRoundedRect(box(), radius, radius);
        return p;
    }
    // The box less what rounded corners of that radius take from it.
    QRectF roundedText(double radius) const
    {
        // Insetting by radius*(1-√½) puts each corner of the rectangle on its corner's arc at 45
        // degrees; radius 20 gives k≈5.86.
        const double k = radius * (1 - std::sqrt(0.5));
        return box().adjusted(k, k, -k, -k);
    }
    QPainterPath document(const QRectF& r) const
    {
        const double x = r.x(), y = r.y(), rw = r.width(), rh = r.height();
        QPainterPath p;
        p.moveTo(x, y);
        p.lineTo(x + rw, y);
        p.lineTo(x + rw, y + rh * 0.85);
        // The right side stops at 0.85 of the height and the curve, pulled down to 1.08 and ending
        // at 0.88 on the left, makes the wavy foot that the document text boxes stay above (0.78).
        p.cubicTo(x + rw * 0.75, y + rh * 0.65, x + rw * 0.3, y + rh * 1.08, x, y + rh * 0.88);
        p.closeSubpath();
        return p;
    }
    // The middle part of the box, as a fraction of each side.
    QRectF inner(double fx, double fy) const { return {w * fx, h * fy, w * (1 - 2 * fx), h * (1 - 2 * fy)}; }
};

void Build(Builder& b, int shape)
{
    // Radii and insets taken from m scale with the smaller side, so a long thin box keeps its
    // corners in proportion.
    const double w = b.w, h = b.h, m = std::min(w, h);
    NodeShape& s = b.s;
    // Every case starts from the whole box and only overrides it where the figure does not fill
    // the box.
    s.textBox = b.box();
    switch (shape) {
    case 0: // ellipse
    case 62: // connector
    case 66: // summing junction
    case 67: // or
    case 74: { // sequential access
        // Only the plain ellipse stretches to the box; the other symbols use the centred circle.
        const QRectF r = shape == 0 ? b.box() : b.circle();
        s.outline.addEllipse(r);
        // The middle 70% of the ellipse's box: its corner lies 0.35·√2≈0.49 of the width from the
        // centre, inside the radius of 0.5.
        s.textBox = QRectF(r.x() + r.width() * 0.15, r.y() + r.height() * 0.15, r.width() * 0.7, r.height() * 0.7);
        const QPointF c = r.center();
        const double rad = r.width() / 2;
        if (shape == 66) {
            // rad·√½ on each axis puts the ends of the cross on the circle at 45 degrees.
            const double d = rad * std::sqrt(0.5);
            s.details.moveTo(c + QPointF(-d, -d));
            s.details.lineTo(c + QPointF(d, d));
            s.details.moveTo(c + QPointF(d, -d));
            s.details.lineTo(c + QPointF(-d, d));
        } else if (shape == 67) {
            s.details.moveTo(c.x() - rad, c.y());
            s.details.lineTo(c.x() + rad, c.y());
            s.details.moveTo(c.x(), c.y() - rad);
            s.details.lineTo(c.x(), c.y() + rad);
        } else if (shape == 74) {
            s.details.moveTo(c.x(), r.bottom());
            // The tail runs from the bottom of the circle to the box's right edge, so in a wide
            // box it reaches past the circle.
            s.details.lineTo(std::max(r.right(), w), r.bottom());
        }
        return;
    }
    case 1: // rectangle
    case 50: // process
        s.outline.addRect(b.box());
        return;
    case 2: // round rectangle
        s.outline = b.rounded(m * 0.25);
        s.textBox = b.roundedText(m * 0.25);
        return;
    case 51: // alternate process
        s.outline = b.rounded(m * 0.15);
        s.textBox = b.roundedText(m * 0.15);
        return;
    case 3: // losange
    case 52: // decision
    case 69: // sort
        s.outline = b.fractions({{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}});
        // The largest upright rectangle in a diamond spans its middle half: the corner at (0.25,
        // 0.25) lies on the edge from (0.5, 0) to (0, 0.5).
        s.textBox = b.inner(0.25, 0.25);
        if (shape == 69) {
            s.details.moveTo(0, h / 2);
            s.details.lineTo(w, h / 2);
        }
        return;
    case 4: // north triangle
    case 70: // extract
        s.outline = b.fractions({{0.5, 0}, {1, 1}, {0, 1}});
        s.textBox = QRectF(w * 0.25, h * 0.5, w * 0.5, h * 0.45);
        return;
    case 5: // south triangle
    case 71: // merge
        s.outline = b.fractions({{0, 0}, {1, 0}, {0.5, 1}});
        s.textBox = QRectF(w * 0.25, h * 0.05, w * 0.5, h * 0.45);
        return;
    case 6: // east triangle
        s.outline = b.fractions({{0, 0}, {1, 0.5}, {0, 1}});
        s.textBox = QRectF(w * 0.05, h * 0.25, w * 0.45, h * 0.5);
        return;
    case 7: // west triangle
        s.outline = b.fractions({{1, 0}, {0, 0.5}, {1, 1}});
        s.textBox = QRectF(w * 0.5, h * 0.25, w * 0.45, h * 0.5);
        return;
    case 8: // hexagon
    case 59: { // preparation
        // The slant is capped by both sides: w=400, h=100 gives min(100, 58)=58 for the hexagon.
        const double d = shape == 8 ? std::min(w * 0.25, h * 0.58) : std::min(w * 0.15, h * 0.5);
        s.outline = b.polygon({{d, 0}, {w - d, 0}, {w, h / 2}, {w - d, h}, {d, h}, {0, h / 2}});
        s.textBox = QRectF(d, 0, w - 2 * d, h);
        return;
    }
    // Shapes 9 to 12 are rectangles whose edge value tells the painter how to shade the border.
    case 9:
        s.outline.addRect(b.box());
        s.edge = ShapeEdge::Bump;
        return;
    case 10:
        s.outline.addRect(b.box());
        s.edge = ShapeEdge::Etched;
        return;
    case 11:
        s.outline.addRect(b.box());
        s.edge = ShapeEdge::Raised;
        return;
    case 12:
        s.outline.addRect(b.box());
        s.edge = ShapeEdge::Sunken;
        return;
    case 13: // triangle: the right angle at the bottom left
        s.outline = b.fractions({{0, 0}, {1, 1}, {0, 1}});
        s.textBox = QRectF(w * 0.05, h * 0.5, w * 0.45, h * 0.45);
        return;
    case 14: // pentagon
        s.outline = b.fractions({{0.5, 0}, {1, 0.38}, {0.81, 1}, {0.19, 1}, {0, 0.38}});
        s.textBox = QRectF(w * 0.15, h * 0.27, w * 0.7, h * 0.53);
        return;
    case 15: { // octogon
        const double c = m * 0.29;
        s.outline = b.polygon({{c, 0}, {w - c, 0}, {w, c}, {w, h - c}, {w - c, h}, {c, h}, {0, h - c}, {0, c}});
        // Half the cut keeps the text rectangle's corners off the slanted sides.
        s.textBox = b.box().adjusted(c / 2, c / 2, -c / 2, -c / 2);
        return;
    }
    case 53: { // data
        const double d = std::min(w * 0.2, h * 0.5);
        s.outline = b.polygon({{d, 0}, {w, 0}, {w - d, h}, {0, h}});
        s.textBox = QRectF(d, 0, w - 2 * d, h);
        return;
    }
    case 54: { // predefined process
        const double d = std::min(w * 0.1, h * 0.4);
        s.outline.addRect(b.box());
        s.details.moveTo(d, 0);
        s.details.lineTo(d, h);
        s.details.moveTo(w - d, 0);
        s.details.lineTo(w - d, h);
        s.textBox = QRectF(d, 0, w - 2 * d, h);
        return;
    }
    case 55: { // internal storage
        const double d = m * 0.15;
        s.outline.addRect(b.box());
        s.details.moveTo(d, 0);
        s.details.lineTo(d, h);
        s.details.moveTo(0, d);
        s.details.lineTo(w, d);
        s.textBox = QRectF(d, d, w - d, h - d);
        return;
    }
    case 56: // document
        s.outline = b.document(b.box());
        s.textBox = QRectF(0, 0, w, h * 0.78);
        return;
    case 57: { // multi document
        // Each sheet is offset by o: the backs sit 2o and o up and to the right, and the front
        // sheet is drawn last at the bottom left.
        const double o = std::min(w, h) * 0.08;
        s.backs << b.document(QRectF(2 * o, 0, w - 2 * o, h - 2 * o)) << b.document(QRectF(o, o, w - 2 * o, h - 2 * o));
        s.outline = b.document(QRectF(0, 2 * o, w - 2 * o, h - 2 * o));
        s.textBox = QRectF(0, 2 * o, w - 2 * o, (h - 2 * o) * 0.78);
        return;
    }
    case 58: // termination
        s.outline = b.rounded(m / 2);
        s.textBox = b.roundedText(m / 2);
        return;
    case 60: // manual input
        s.outline = b.fractions({{0, 0.3}, {1, 0}, {1, 1}, {0, 1}});
        s.textBox = QRectF(0, h * 0.3, w, h * 0.7);
        return;
    case 61: // manual operation
        s.outline = b.fractions({{0, 0}, {1, 0}, {0.8, 1}, {0.2, 1}});
        s.textBox = b.inner(0.2, 0);
        return;
    case 63: // off page connection
        s.outline = b.fractions({{0, 0}, {1, 0}, {1, 0.7}, {0.5, 1}, {0, 0.7}});
        s.textBox = QRectF(0, 0, w, h * 0.7);
        return;
    case 64: { // card
        const double c = m * 0.25;
        s.outline = b.polygon({{c, 0}, {w, 0}, {w, h}, {0, h}, {0, c}});
        s.textBox = QRectF(c / 2, c / 2, w - c / 2, h - c / 2);
        return;
    }
    case 65: { // punched tape
        // The edges wave by a above and below their ends; the text box keeps 1.6a clear of each so
        // text stays off the curves.
        const double a = h * 0.1;
        s.outline.moveTo(0, a);
        s.outline.cubicTo(w * 0.25, a * 3, w * 0.75, -a, w, a);
        s.outline.lineTo(w, h - a);
        s.outline.cubicTo(w * 0.75, h - a * 3, w * 0.25, h + a, 0, h - a);
        s.outline.closeSubpath();
        s.textBox = QRectF(0, a * 1.6, w, h - a * 3.2);
        return;
    }
    case 68: // collate
        s.outline = b.fractions({{0, 0}, {1, 0}, {0.5, 0.5}});
        // The second triangle is added as a separate subpath; the two touch only at the centre.
        s.outline.addPath(b.fractions({{0.5, 0.5}, {1, 1}, {0, 1}}));
        s.textBox = QRectF(w * 0.25, 0, w * 0.5, h * 0.25); // the upper half's middle
        return;
    case 72: { // stored data
        const double c = w * 0.15;
        s.outline.moveTo(c, 0);
        s.outline.lineTo(w, 0);
        s.outline.cubicTo(w - c * 1.3, h * 0.1, w - c * 1.3, h * 0.9, w, h);
        s.outline.lineTo(c, h);
        s.outline.cubicTo(-c * 0.3, h * 0.9, -c * 0.3, h * 0.1, c, 0);
        s.outline.closeSubpath();
        s.textBox = QRectF(c, 0, w - 2 * c, h);
        return;
    }
    case 73: // delay
        s.outline.moveTo(0, 0);
        s.outline.lineTo(w / 2, 0);
        // From the top middle, an arc on the whole box from 90 to -90 degrees draws the right half
        // of an ellipse, giving the D of the delay symbol.
        s.outline.arcTo(b.box(), 90, -180);
        s.outline.lineTo(0, h);
        s.outline.closeSubpath();
        s.textBox = QRectF(0, h * 0.15, w * 0.85, h * 0.7);
        return;
    case 75: { // magnetic disk: an upright cylinder
        // e is half the height of the end ellipses, capped so the lid never takes more than 30% of
        // the height or half the width.
        const double e = std::min(h * 0.15, w * 0.25);
        const QRectF top(0, 0, w, 2 * e), bottom(0, h - 2 * e, w, 2 * e);
        s.outline.moveTo(0, e);
        s.outline.arcTo(top, 180, -180);
        s.outline.lineTo(w, h - e);
        s.outline.arcTo(bottom, 0, -180);
        s.outline.closeSubpath();
        // The lower half of the top ellipse, drawn as a detail, is the front rim that shows the
        // top as a lid.
        s.details.arcMoveTo(top, 0);
        s.details.arcTo(top, 0, -180);
        s.textBox = QRectF(0, 2 * e, w, h - 3 * e);
        return;
    }
    case 76: { // direct access storage: a lying cylinder
        // The same as the upright cylinder turned sideways: the ends are ellipses at left and
        // right.
        const double e = std::min(w * 0.15, h * 0.25);
        const QRectF left(0, 0, 2 * e, h), right(w - 2 * e, 0, 2 * e, h);
        s.outline.moveTo(e, 0);
        s.outline.lineTo(w - e, 0);
        s.outline.arcTo(right, 90, -180);
        s.outline.lineTo(e, h);
        s.outline.arcTo(left, 270, -180);
        s.outline.closeSubpath();
        // The left half of the right ellipse, from 90 to 270 degrees, is the visible face of that
        // end.
        s.details.arcMoveTo(right, 90);
        s.details.arcTo(right, 90, 180);
        s.textBox = QRectF(e, 0, w - 3 * e, h);
        return;
    }
    case 77: { // display
        // d is the pointed left end and e the radius of the rounded right end, capped at half the
        // height.
        const double d = w * 0.15, e = std::min(w * 0.15, h / 2);
        s.outline.moveTo(0, h / 2);
        s.outline.lineTo(d, 0);
        s.outline.lineTo(w - e, 0);
        s.outline.arcTo(QRectF(w - 2 * e, 0, 2 * e, h), 90, -180);
        s.outline.lineTo(d, h);
        s.outline.closeSubpath();
        s.textBox = QRectF(d, 0, w - d - e, h);
        return;
    }
    default:
        s.outline.addRect(b.box());
        return;
    }
}

// The quarter turn that takes the upright box onto the target box.
QTransform Turn(int orientation, const QRectF& box, double w, double h)
{
    switch (orientation) {
    // Each case is a clockwise quarter turn in y-down coordinates, moved so the turned upright box
    // lands on box: at 1, x'=left+h−y and y'=top+x, so the upright top left (0,0) goes to the top
    // right of the box.
    case 1: return QTransform(0, 1, -1, 0, box.left() + h, box.top());
    case 2: return QTransform(-1, 0, 0, -1, box.left() + w, box.top() + h);
    case 3: return QTransform(0, -1, 1, 0, box.left(), box.top() + w);
    default: return QTransform::fromTranslate(box.left(), box.top());
    }
}
}

bool IsKnownShape(int shape)
{
    // The two ranges documented for shapes; anything else is drawn by the default case.
    return (shape >= 0 && shape <= 15) || (shape >= 50 && shape <= 77);
}

bool IsBoxShape(int shape)
{
    // Unknown numbers count as boxes too, since Build draws them as plain rectangles.
    return !IsKnownShape(shape) || shape == 1 || shape == 50 || (shape >= 9 && shape <= 12);
}

NodeShape MakeNodeShape(int shape, int orientation, const QRectF& box)
{
    // Normalising turns a box given with a negative width or height into one with positive sides.
    const QRectF r = box.normalized();
    // The double modulo keeps negative orientations in 0..3: -1 becomes 3.
    const int turn = ((orientation % 4) + 4) % 4;
    const bool sideways = turn == 1 || turn == 3;
    // For a quarter or three-quarter turn the upright shape is built with the box's height as its
    // width.
    Builder b{sideways ? r.height() : r.width(), sideways ? r.width() : r.height(), {}};
    Build(b, shape);
    const QTransform t = Turn(turn, r, b.w, b.h);
    NodeShape out;
    for (const QPainterPath& p : b.s.backs)
        out.backs << t.map(p);
    out.outline = t.map(b.s.outline);
    out.details = t.map(b.s.details);
    // mapRect returns the bounding rectangle of the mapped one; for these quarter turns that is
    // the turned rectangle itself.
    out.textBox = t.mapRect(b.s.textBox);
    out.edge = b.s.edge;
    return out;
}
