/*
 * Works out where links run and how they are drawn and picked, in the twips of the node bounds.
 * RouteAnchors takes a link's stored points and moves each unlocked end to its node's centre.
 * LinkRoute turns these anchors into a polyline for the link's style: orthogonal corners, a Bezier
 * or spline flattened into samples, a straight polyline, or a fixed loop for a link from a node to
 * itself. It then cuts each unlocked end where it leaves the node's outline, which NodeOutline
 * gives relative to the node's top left corner. PointAlong, DistanceToLine, NearestSegment and
 * TrimLine measure such polylines; MakeArrowHead draws an end's head, and LinkHandles places the
 * editing handles.
 */
#include "LinkGeometry.h"

#include "CanvasLink.h"
#include "CanvasNode.h"
#include "NodeShapes.h"
#include "Units.h"

#include <QLineF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Each curve piece adds this many points after its start, the last one being the piece's end.
constexpr int CurveSamples = 16;

QPointF Centre(const CanvasNode* node)
{
    return node->bounds().normalized().center();
}

double Length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

QPointF Unit(const QPointF& v)
{
    // A zero vector gives (1, 0), so coincident points still yield a direction.
    const double l = Length(v);
    return l > 0 ? v / l : QPointF(1, 0);
}

// The last point where the segment a-b crosses the outline (a inside, b outside).
bool Exit(const QPolygonF& outline, const QPointF& a, const QPointF& b, QPointF& out)
{
    // Starting at -1 means no crossing returns false; keeping the largest t takes the crossing
    // nearest b, so a concave outline crossed several times is left at its last crossing.
    double best = -1;
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        const double t = SegmentCrossing(a, b, outline[i], outline[i + 1]);
        best = std::max(best, t);
    }
    if (best < 0)
        return false;
    out = a + (b - a) * best;
    return true;
}

// Cuts the start of the line where it leaves the outline, whose points are relative to corner.
void ClipStart(QPolygonF& line, const QPolygonF& outline, const QPointF& corner)
{
    // An outline of fewer than three points encloses nothing, and a line needs two points to have
    // a segment to cut.
    if (outline.size() < 3 || line.size() < 2)
        return;
    // Most points lie far outside: the outline's box tells so without a walk along it.
    const QRectF box = outline.boundingRect().translated(corner);
    auto inside = [&](const QPointF& p) { return box.contains(p) && outline.containsPoint(p - corner, Qt::OddEvenFill); };
    // A line that starts outside the outline, such as one from a stored point, is left whole.
    if (!inside(line.first()))
        return;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (inside(line[i + 1]))
            continue;
        QPointF exit;
        // Works in the outline's own coordinates. For line [c, b1, b2] with c and b1 inside and b2
        // outside, i is 1: c is dropped and b1 becomes the exit, giving [exit, b2].
        if (Exit(outline, line[i] - corner, line[i + 1] - corner, exit)) {
            line.remove(0, i);
            line[0] = exit + corner;
        }
        // Stops at the first segment that leaves, crossing found or not; a line lying wholly
        // inside is left unchanged.
        return;
    }
}

void ClipEnd(QPolygonF& line, const QPolygonF& outline, const QPointF& corner)
{
    // Reversing lets ClipStart cut the end; the second reverse restores the order.
    std::reverse(line.begin(), line.end());
    ClipStart(line, outline, corner);
    std::reverse(line.begin(), line.end());
}

QPointF Corner(const CanvasNode* node)
{
    return node->bounds().normalized().topLeft();
}

void DropRepeats(QPolygonF& line)
{
    // std::unique drops only consecutive equal points. A line left with one point gets it twice,
    // so it stays a segment of length zero and ClipStart still accepts it.
    line.erase(std::unique(line.begin(), line.end()), line.end());
    if (line.size() == 1)
        line << line.first();
}

void Quad(QPolygonF& out, const QPointF& p0, const QPointF& c, const QPointF& p1)
{
    // t starts at 1/16, not 0, because the previous piece already ended at p0.
    for (int i = 1; i <= CurveSamples; ++i) {
        const double t = double(i) / CurveSamples, u = 1 - t;
        out << u * u * p0 + 2 * u * t * c + t * t * p1;
    }
}

// A curve that starts and ends at the end points and is pulled towards the points between.
QPolygonF BezierThrough(const QList<QPointF>& c)
{
    QPolygonF out;
    out << c.first();
    const qsizetype n = c.size() - 1;
    // With no inner point the curve is the straight segment from first to last.
    if (n < 2) {
        out << c.last();
        return out;
    }
    QPointF from = c[0];
    for (qsizetype i = 1; i < n; ++i) {
        // Inner points act as controls and the pieces join halfway between successive controls.
        // For [A, B, C, D]: A to (B+C)/2 pulled by B, then on to D pulled by C.
        const QPointF to = i == n - 1 ? c[n] : (c[i] + c[i + 1]) / 2;
        Quad(out, from, c[i], to);
        from = to;
    }
    return out;
}

// A smooth curve through every point (Catmull-Rom).
QPolygonF SplineThrough(const QList<QPointF>& p)
{
    QPolygonF out;
    out << p.first();
    const qsizetype n = p.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // Clamping the indices repeats the end points as their own neighbours, so the first and
        // last segments still get a tangent; at t = 1 the formula gives p2, so the curve passes
        // through each point.
        const QPointF p0 = p[std::max<qsizetype>(i - 1, 0)], p1 = p[i], p2 = p[i + 1],
                      p3 = p[std::min<qsizetype>(i + 2, n - 1)];
        for (int s = 1; s <= CurveSamples; ++s) {
            const double t = double(s) / CurveSamples, t2 = t * t, t3 = t2 * t;
            out << 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
        }
    }
    return out;
}

// A link from a node to itself with no bends: a loop over the node's top right corner.
QPolygonF Loop(const CanvasNode* node)
{
    const QRectF r = node->bounds().normalized();
    // Each foot sits a quarter of the node's width or height from the corner, capped at reach. For
    // an 800 by 400 node the loop leaves the top edge 200 left of the corner, rises 300, runs 300
    // past the right edge and comes back 100 below the top. Its ends lie on the bounds, so
    // LinkRoute returns it unclipped.
    const double reach = 300, inX = std::min(r.width() / 4, reach), inY = std::min(r.height() / 4, reach);
    return QPolygonF({QPointF(r.right() - inX, r.top()), QPointF(r.right() - inX, r.top() - reach),
                      QPointF(r.right() + reach, r.top() - reach), QPointF(r.right() + reach, r.top() + inY),
                      QPointF(r.right(), r.top() + inY)});
}
}

QPolygonF NodeOutline(const CanvasNode& node)
{
    // The outline is relative to the node's top left corner, matching Corner in ClipStart.
    const QRectF box(QPointF(0, 0), node.bounds().normalized().size());
    const int shape = node.Shape();
    if (IsBoxShape(shape))
        return QPolygonF(box);
    // Flattened at screen size, where the curves need a few dozen points rather than hundreds.
    const QTransform toPixels = QTransform::fromScale(1 / TwipsPerPixel, 1 / TwipsPerPixel);
    const QTransform back = QTransform::fromScale(TwipsPerPixel, TwipsPerPixel);
    NodeShape s = MakeNodeShape(shape, node.ShapeOrientation(), box);
    // The path is mapped to pixels while being flattened, then scaled back to twips.
    QPolygonF poly = back.map(s.outline.toFillPolygon(toPixels));
    // Closing it lets Exit's walk over consecutive points include the edge back to the start.
    if (!poly.isEmpty() && !poly.isClosed())
        poly << poly.first();
    return poly;
}

bool IsOrthogonalStyle(int style)
{
    return style >= 2 && style <= 13;
}

int OrthogonalSegments(int style)
{
    // Styles 2 and 3 give two segments, 4 and 5 three, up to 12 and 13 with seven.
    return IsOrthogonalStyle(style) ? style / 2 + 1 : 0;
}

QList<QPointF> OrthogonalCorners(int style, const QPointF& a, const QPointF& b, const QList<QPointF>& points)
{
    const int k = OrthogonalSegments(style);
    if (k < 2)
        return {};
    const bool startsAcross = style % 2 == 1; // odd styles start horizontally
    // Segments alternate, so segment j runs horizontally when its parity matches the first one's.
    auto across = [&](int j) { return startsAcross == (j % 2 == 0); };
    int nAcross = 0, nDown = 0;
    for (int j = 0; j < k; ++j)
        (across(j) ? nAcross : nDown)++;
    // A stored route has both ends plus one corner per bend; corner j-1 is points[j] and lies on
    // segment j, so it gives that segment's level.
    const bool stored = points.size() == k + 1;
    // Each segment's level: y for a horizontal segment, x for a vertical one.
    QList<double> level(k);
    int acrossBefore = 0, downBefore = 0;
    // The first and last segments take their level from a and b so the route meets them; inner
    // ones without stored points are spread evenly. Style 5 from (0,0) to (900,600): levels y 0, x
    // 450, y 600.
    for (int j = 0; j < k; ++j) {
        if (j == 0)
            level[j] = across(j) ? a.y() : a.x();
        else if (j == k - 1)
            level[j] = across(j) ? b.y() : b.x();
        else if (stored)
            level[j] = across(j) ? points[j].y() : points[j].x();
        else if (across(j))
            level[j] = a.y() + (b.y() - a.y()) * downBefore / nDown;
        else
            level[j] = a.x() + (b.x() - a.x()) * acrossBefore / nAcross;
        (across(j) ? acrossBefore : downBefore)++;
    }
    QList<QPointF> corners;
    // Corner j joins segment j and j+1. The style 5 example yields (450,0) and (450,600).
    for (int j = 0; j + 1 < k; ++j)
        corners << (across(j) ? QPointF(level[j + 1], level[j]) : QPointF(level[j], level[j + 1]));
    return corners;
}

QList<QPointF> RouteAnchors(const CanvasLink& link)
{
    QList<QPointF> p = link.Points();
    // A link with fewer than two stored points runs from centre to centre.
    if (p.size() < 2)
        p = {Centre(link.OriginNode()), Centre(link.DestinationNode())};
    // An unlocked end follows its node's centre and is clipped later; a locked end keeps its
    // stored place.
    if (!link.originLocked())
        p.first() = Centre(link.OriginNode());
    if (!link.destinationLocked())
        p.last() = Centre(link.DestinationNode());
    return p;
}

QPolygonF LinkRoute(const CanvasLink& link, const QPolygonF& originOutline, const QPolygonF& destinationOutline)
{
    const QList<QPointF> anchors = RouteAnchors(link);
    const int style = link.Style();
    // A self link with no bends and both ends free gets the fixed loop and skips clipping.
    if (link.OriginNode() == link.DestinationNode() && anchors.size() == 2 && !link.originLocked()
        && !link.destinationLocked())
        return Loop(link.OriginNode());
    QPolygonF line;
    if (IsOrthogonalStyle(style)) {
        line << anchors.first();
        // Only the two ends of anchors are drawn here; the stored inner points serve only as
        // levels for the corners.
        for (const QPointF& c : OrthogonalCorners(style, anchors.first(), anchors.last(), link.Points()))
            line << c;
        line << anchors.last();
    } else if (style == 1) {
        line = BezierThrough(anchors);
    } else if (style == 14) {
        line = SplineThrough(anchors);
    } else {
        line = QPolygonF(anchors);
    }
    // Removes points that coincide before clipping, such as style 3's corner (b.x, a.y) falling on
    // b when a and b share a y.
    DropRepeats(line);
    if (!link.originLocked())
        ClipStart(line, originOutline, Corner(link.OriginNode()));
    if (!link.destinationLocked())
        ClipEnd(line, destinationOutline, Corner(link.DestinationNode()));
    return line;
}

QPolygonF LinkRoute(const CanvasLink& link)
{
    // Builds both outlines on every call; the other overload takes outlines already made.
    return LinkRoute(link, NodeOutline(*link.OriginNode()), NodeOutline(*link.DestinationNode()));
}

LinePoint PointAlong(const QPolygonF& line, double fraction)
{
    if (line.isEmpty())
        return {};
    if (line.size() == 1)
        return {line.first(), QPointF(1, 0)};
    double total = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        total += QLineF(line[i], line[i + 1]).length();
    // For (0,0), (100,0), (100,300) at 0.5: the total is 400 and want is 200; the first segment
    // uses 100, and the point is (100,100) heading (0,1).
    double want = total * std::clamp(fraction, 0.0, 1.0);
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const double len = QLineF(line[i], line[i + 1]).length();
        // Zero-length segments are passed over; the last segment takes any remainder, held to its
        // end by min.
        if (len > 0 && (want <= len || i + 2 == line.size())) {
            const QPointF dir = (line[i + 1] - line[i]) / len;
            return {line[i] + dir * std::min(want, len), dir};
        }
        want -= len;
    }
    // Reached when no segment with length took the point, for example when all points coincide,
    // which gives heading (1, 0).
    return {line.last(), Unit(line.last() - line.first())};
}

namespace {
double SegmentDistance(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // The projection is clamped to the segment; a zero-length segment measures to a.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return Length(p - (a + ab * t));
}
}

double DistanceToLine(const QPolygonF& line, const QPointF& p)
{
    if (line.size() == 1)
        return Length(p - line.first());
    // An empty line gives infinity.
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, SegmentDistance(line[i], line[i + 1], p));
    return best;
}

int NearestSegment(const QPolygonF& line, const QPointF& p)
{
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const double d = SegmentDistance(line[i], line[i + 1], p);
        // Strict < keeps the earlier of equal segments; a line of fewer than two points gives 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

double SegmentCrossing(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2)
{
    const QPointF r = a2 - a1, s = b2 - b1;
    const double denom = r.x() * s.y() - r.y() * s.x();
    // Parallel segments, overlapping ones included, count as not crossing.
    if (denom == 0)
        return -1;
    const QPointF q = b1 - a1;
    // t is the fraction along a1-a2 and u along b1-b2; both must lie in [0, 1].
    const double t = (q.x() * s.y() - q.y() * s.x()) / denom;
    const double u = (q.x() * r.y() - q.y() * r.x()) / denom;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return -1;
    return t;
}

QPolygonF TrimLine(const QPolygonF& line, double fromStart, double fromEnd)
{
    QPolygonF out = line;
    auto trimFront = [](QPolygonF& l, double cut) {
        while (cut > 0 && l.size() >= 2) {
            const double len = QLineF(l[0], l[1]).length();
            // The cut ends inside the first segment, so only its start moves.
            if (len > cut) {
                l[0] = l[0] + (l[1] - l[0]) * (cut / len);
                return;
            }
            // Cutting past the end collapses the line onto its last point; it never falls below
            // two points.
            if (l.size() == 2) {
                l[0] = l[1];
                return;
            }
            cut -= len;
            l.removeFirst();
        }
    };
    trimFront(out, fromStart);
    // Reversing lets the same routine cut from the other end. [(0,0),(100,0),(100,100)] cut 150
    // from the start gives [(100,50),(100,100)].
    std::reverse(out.begin(), out.end());
    trimFront(out, fromEnd);
    std::reverse(out.begin(), out.end());
    return out;
}

double ArrowLength(int size, double penWidth)
{
    static const double base[] = {7, 10, 14};
    // Sizes outside 0 to 2 are clamped; each pen width unit past 1 adds 1.2, so size 1 with pen 3
    // gives 12.4.
    return base[std::clamp(size, 0, 2)] + 1.2 * std::max(0.0, penWidth - 1);
}

ArrowHead MakeArrowHead(int kind, int size, double penWidth, double scale, const QPointF& tip, const QPointF& direction)
{
    ArrowHead a;
    if (kind <= 0 || kind > 32)
        return a;
    const double len = ArrowLength(size, penWidth) * scale;
    // d points along the link into the tip and n across it; back(along, side) steps behind the tip
    // and sideways.
    const QPointF d = Unit(direction), n(-d.y(), d.x());
    auto back = [&](double along, double side) { return tip - d * along + n * side; };
    auto polygon = [](std::initializer_list<QPointF> pts) {
        QPainterPath p;
        p.addPolygon(QPolygonF(QList<QPointF>(pts)));
        p.closeSubpath();
        return p;
    };
    // The half width at distance len for a given half angle; spread(30) is about 0.577 len.
    auto spread = [&](double degrees) { return len * std::tan(degrees * Pi / 180); };
    auto crowFoot = [&](QPainterPath& p, double width) {
        const QPointF apex = back(len, 0);
        for (double side : {-width, 0.0, width}) {
            p.moveTo(apex);
            p.lineTo(back(0, side));
        }
    };
    auto ring = [&](QPainterPath& p, double centreAlong) {
        const double r = len * 0.3;
        p.addEllipse(back(centreAlong + r, 0), r, r);
        return centreAlong + 2 * r;
    };
    auto bar = [&](QPainterPath& p, double along) {
        const double half = len * 0.45;
        p.moveTo(back(along, -half));
        p.lineTo(back(along, half));
    };
    switch (kind) {
    case 1:
    case 2: {
        const double r = len * 0.35;
        (kind == 1 ? a.filled : a.stroked).addEllipse(back(r, 0), r, r);
        a.setback = 2 * r;
        return a;
    }
    case 3: case 4: case 5: case 6: case 7: case 8: {
        static const double angle[] = {15, 15, 30, 30, 45, 45};
        const double w = spread(angle[kind - 3]);
        (kind % 2 ? a.filled : a.stroked) = polygon({tip, back(len, w), back(len, -w)});
        a.setback = len;
        return a;
    }
    case 9:
    case 10: { // fork: a wedge opening towards the node
        const double w = spread(30);
        if (kind == 9)
            a.filled = polygon({back(len, 0), back(0, w), back(0, -w)});
        // The two sides open towards the tip, so kind 10 is drawn by these strokes alone.
        a.stroked.moveTo(back(0, w));
        a.stroked.lineTo(back(len, 0));
        a.stroked.lineTo(back(0, -w));
        a.setback = len;
        return a;
    }
    case 11:
    case 12: { // closed fork: the wedge with a bar across its apex
        const double w = spread(30);
        (kind == 11 ? a.filled : a.stroked) = polygon({back(len, 0), back(0, w), back(0, -w)});
        a.stroked.moveTo(back(len, -w * 0.8));
        a.stroked.lineTo(back(len, w * 0.8));
        a.setback = len;
        return a;
    }
    case 13: case 14: case 23: case 24: case 25: case 26: {
        // A diamond 1.3 len long; 13 and 14 use 45 degrees, 23 and 25 use 15, 24 and 26 use 30.
        const double angle = kind <= 14 ? 45 : (kind == 23 || kind == 25) ? 15 : 30;
        const bool filled = kind == 13 || kind == 23 || kind == 24;
        const double l = len * 1.3, w = l / 2 * std::tan(angle * Pi / 180);
        (filled ? a.filled : a.stroked) = polygon({tip, back(l / 2, w), back(l, 0), back(l / 2, -w)});
        a.setback = l;
        return a;
    }
    case 15:
        // Crow's foot kinds and the open V kinds leave setback as ArrowHead starts it.
        crowFoot(a.stroked, spread(30));
        return a;
    case 16:
        crowFoot(a.stroked, spread(30));
        // ring returns the distance to its far side: setback is len plus 0.6 len.
        a.setback = ring(a.stroked, len);
        return a;
    case 17:
        bar(a.stroked, len * 0.5);
        return a;
    case 18:
        bar(a.stroked, len * 0.4);
        a.setback = ring(a.stroked, len * 0.7);
        return a;
    case 19:
        crowFoot(a.stroked, spread(30));
        bar(a.stroked, len * 1.3);
        return a;
    case 20: case 21: case 22: {
        const double w = spread(kind == 20 ? 15 : kind == 21 ? 30 : 45);
        a.stroked.moveTo(back(len, w));
        a.stroked.lineTo(tip);
        a.stroked.lineTo(back(len, -w));
        return a;
    }
    default: { // 27 to 32: half arrows, the barb on one side only
        // Only the +w side has a barb; kinds 27 to 29 are filled, 30 to 32 stroked.
        const double w = spread((kind - 27) % 3 == 0 ? 15 : (kind - 27) % 3 == 1 ? 30 : 45);
        (kind <= 29 ? a.filled : a.stroked) = polygon({tip, back(len, w), back(len, 0)});
        a.setback = len;
        return a;
    }
    }
}

QList<QPointF> OrthogonalRoute(const CanvasLink& link)
{
    const QList<QPointF> anchors = RouteAnchors(link);
    // The corners are unclipped, so segment handles lie on the route the levels define.
    QList<QPointF> route{anchors.first()};
    route << OrthogonalCorners(link.Style(), anchors.first(), anchors.last(), link.Points());
    route << anchors.last();
    return route;
}

QList<LinkHandle> LinkHandles(const CanvasLink& link, const QPolygonF& route)
{
    QList<LinkHandle> handles;
    if (route.isEmpty())
        return handles;
    handles.append({LinkHandle::Origin, 0, route.first()});
    if (IsOrthogonalStyle(link.Style())) {
        const QList<QPointF> r = OrthogonalRoute(link);
        // Only inner segments get a handle, at their midpoint, because the first and last are tied
        // to the ends; three segments give one handle, j = 1.
        for (int j = 1; j + 2 < r.size(); ++j)
            handles.append({LinkHandle::Segment, j, (r[j] + r[j + 1]) / 2});
    } else if (!(link.OriginNode() == link.DestinationNode() && link.Points().size() == 2)) {
        const QList<QPointF>& points = link.Points();
        for (int i = 1; i + 1 < points.size(); ++i)
            handles.append({LinkHandle::Bend, i, points[i]});
    }
    handles.append({LinkHandle::Destination, int(link.Points().size()) - 1, route.last()});
    return handles;
}
