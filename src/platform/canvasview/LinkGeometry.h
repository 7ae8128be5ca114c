#pragma once
// Where a link runs and how its ends look, in diagram units (twips) unless a name says otherwise.
//
// Styles: 0 a polyline through the link's points; 1 a Bezier curve that the bends pull towards
// them; 2 to 13 orthogonal routes of two to seven segments, even styles starting vertically
// ("V H", "V H V", ...) and odd ones horizontally ("H V", "H V H", ...); 14 a spline through the
// points. An orthogonal route whose link holds one point per corner takes its middle segments
// from those points; otherwise they are spread evenly between the ends.
//
// Ends: a free end starts at its node's centre and is cut where the line leaves the node's
// outline (the drawn shape, not just its box); a locked end stays on its stored point.
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

class CanvasLink;
class CanvasNode;

// The outline of a node's drawn shape, as a closed polygon whose points are relative to the
// node's top left corner: nodes of one shape, turn and size have the same.
QPolygonF NodeOutline(const CanvasNode& node);

bool IsOrthogonalStyle(int style);
// The number of segments of an orthogonal style (0 for the others).
int OrthogonalSegments(int style);

// The line the link is drawn along. The outlines are those of its origin and destination nodes
// (NodeOutline); they are passed in so that a caller can keep them.
QPolygonF LinkRoute(const CanvasLink& link, const QPolygonF& originOutline, const QPolygonF& destinationOutline);
QPolygonF LinkRoute(const CanvasLink& link);

// The corners of an orthogonal route from a to b, taking the levels of the middle segments from
// points (the link's points, first and last ignored) when it holds one per corner.
QList<QPointF> OrthogonalCorners(int style, const QPointF& a, const QPointF& b, const QList<QPointF>& points);

// The points a route is made from before its ends are cut: the link's points with each free end
// moved to its node's centre.
QList<QPointF> RouteAnchors(const CanvasLink& link);

// The point half way along a line, with the direction of the line there (a unit vector).
struct LinePoint {
    QPointF at;
    QPointF direction;
};
LinePoint PointAlong(const QPolygonF& line, double fraction);
// Distance from p to the nearest segment of line.
double DistanceToLine(const QPolygonF& line, const QPointF& p);
// The index of the segment of line nearest to p.
int NearestSegment(const QPolygonF& line, const QPointF& p);
// Where two segments cross, as the parameter along the first (0..1), or -1.
double SegmentCrossing(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2);
// The line with its ends shortened by the given lengths.
QPolygonF TrimLine(const QPolygonF& line, double fromStart, double fromEnd);

// An arrow head drawn at tip, pointing along direction (a unit vector towards the tip), in
// device pixels. Kinds 0 to 32 as the link's ArrowSource/ArrowMiddle/ArrowDest, sizes 0 to 2.
struct ArrowHead {
    QPainterPath filled;  // filled with the line colour
    QPainterPath stroked; // drawn with the line pen only
    double setback = 0;   // how far before the tip the line itself stops
};
ArrowHead MakeArrowHead(int kind, int size, double penWidth, double scale, const QPointF& tip, const QPointF& direction);
// The length of an arrow of that size on a line of that width, in device pixels at scale 1.
double ArrowLength(int size, double penWidth);

// The points of a selected link that the user can drag: its two ends, its bends (polyline and
// curves: the link's inner points) or the middle of each movable segment (orthogonal routes).
struct LinkHandle {
    enum Kind { Origin, Destination, Bend, Segment };
    Kind kind;
    int index; // a bend's position among the link's points, or a segment's position in the route
    QPointF at;
};
QList<LinkHandle> LinkHandles(const CanvasLink& link, const QPolygonF& route);
// The orthogonal route with its ends at the anchors (not cut at the nodes): the ends and corners.
QList<QPointF> OrthogonalRoute(const CanvasLink& link);
