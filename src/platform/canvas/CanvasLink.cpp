/*
 * Implements a link's properties and the geometry of its ends. Every setter funnels into setValue,
 * which coerces the value, enforces the two-point minimum and hands the change to the model.
 * setValueRaw writes a value into the link's own fields or into the LinkLook it may share with
 * other links. OutlinePoint and AdjustedEnds place free ends on node outlines, MapLocked carries a
 * locked end along with its box, and ownPoints combines both to recover the points for nodes at
 * their own sizes.
 */
#include "CanvasLink.h"

#include "CanvasErrors.h"
#include "CanvasModel.h"
#include "CanvasNode.h"

#include <cmath>
#include <limits>

CanvasLink::CanvasLink(CanvasNode* origin, CanvasNode* destination, const QExplicitlySharedDataPointer<LinkLook>& look)
    : CanvasItem(false), m_origin(origin), m_destination(destination), m_look(look)
{
}

CanvasLink::~CanvasLink() = default;

void CanvasLink::setValue(LinkProp p, const CanvasValue& v)
{
    // Coercion comes first so that the std::get below reads the type the Points property holds.
    CanvasValue value = CoerceValue(PropertyInfo(p).type, v);
    // The check runs before the model sees the value, so a list of fewer than two points is never
    // recorded.
    if (p == LinkProp::Points && std::get<QList<QPointF>>(value).size() < 2)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("A link needs at least two points"), CanvasErrors::Source);
    liveModel().change(this, p, value);
}

void CanvasLink::setStyle(int v) { setValue(LinkProp::Style, v); }
void CanvasLink::setArrowSource(int v) { setValue(LinkProp::ArrowSource, v); }
void CanvasLink::setArrowMiddle(int v) { setValue(LinkProp::ArrowMiddle, v); }
void CanvasLink::setArrowDest(int v) { setValue(LinkProp::ArrowDest, v); }
void CanvasLink::setArrowSizeSource(int v) { setValue(LinkProp::ArrowSizeSource, v); }
void CanvasLink::setArrowSizeMiddle(int v) { setValue(LinkProp::ArrowSizeMiddle, v); }
void CanvasLink::setArrowSizeDest(int v) { setValue(LinkProp::ArrowSizeDest, v); }
void CanvasLink::setDrawStyle(int v) { setValue(LinkProp::DrawStyle, v); }
void CanvasLink::setDrawWidth(double v) { setValue(LinkProp::DrawWidth, v); }
void CanvasLink::setJumpStyle(int v) { setValue(LinkProp::JumpStyle, v); }
void CanvasLink::setForeColor(OleColor v) { setValue(LinkProp::ForeColor, v); }
void CanvasLink::setLineColor(OleColor v) { setValue(LinkProp::LineColor, v); }
void CanvasLink::setRigid(bool v) { setValue(LinkProp::Rigid, v); }
void CanvasLink::setOriented(bool v) { setValue(LinkProp::Oriented, v); }
void CanvasLink::setFont(const ::Font& v) { setValue(LinkProp::Font, v); }
void CanvasLink::setText(const QString& v) { setValue(LinkProp::Text, v); }
void CanvasLink::setPointLockA(bool v) { setValue(LinkProp::PointLockA, v); }
void CanvasLink::setPointLockB(bool v) { setValue(LinkProp::PointLockB, v); }
void CanvasLink::setDestEndFixed(bool v) { setValue(LinkProp::DestEndFixed, v); }
void CanvasLink::setPoints(const QList<QPointF>& points) { setValue(LinkProp::Points, points); }

void CanvasLink::AdjustEnds()
{
    // Going through setPoints makes the new placement an ordinary recorded change.
    setPoints(AdjustedEnds(*this, m_points));
}

QRectF CanvasLink::boundingRect() const
{
    // A link with no points yet has no extent.
    if (m_points.isEmpty())
        return {};
    // Starting from the first point, not from 0, keeps the origin out of the box when every point
    // lies away from it.
    double l = m_points[0].x(), r = l, t = m_points[0].y(), b = t;
    for (const QPointF& p : m_points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

CanvasValue CanvasLink::value(LinkProp p) const
{
    const LinkLook& k = *m_look;
    // Text, the flags and the points belong to the link itself; everything else is read from the
    // look.
    switch (p) {
    case LinkProp::Style: return k.Style;
    case LinkProp::ArrowSource: return k.ArrowSource;
    case LinkProp::ArrowDest: return k.ArrowDest;
    case LinkProp::ArrowMiddle: return k.ArrowMiddle;
    case LinkProp::ArrowSizeSource: return k.ArrowSizeSource;
    case LinkProp::ArrowSizeDest: return k.ArrowSizeDest;
    case LinkProp::ArrowSizeMiddle: return k.ArrowSizeMiddle;
    case LinkProp::DrawStyle: return k.DrawStyle;
    case LinkProp::DrawWidth: return k.DrawWidth;
    case LinkProp::JumpStyle: return k.JumpStyle;
    case LinkProp::Text: return m_text;
    case LinkProp::Font: return k.Font;
    case LinkProp::ForeColor: return k.ForeColor;
    case LinkProp::LineColor: return k.LineColor;
    case LinkProp::Hidden: return bool(m_hidden);
    case LinkProp::Selectable: return bool(m_selectable);
    case LinkProp::Rigid: return k.Rigid;
    case LinkProp::Oriented: return k.Oriented;
    case LinkProp::Marked: return bool(m_marked);
    case LinkProp::PointLockA: return bool(m_lockA);
    case LinkProp::PointLockB: return bool(m_lockB);
    case LinkProp::DestEndFixed: return bool(m_destEndFixed);
    case LinkProp::Points: return m_points;
    // Count_ is no property, so it falls through to an empty value.
    case LinkProp::Count_: break;
    }
    return {};
}

void CanvasLink::setValueRaw(LinkProp p, const CanvasValue& v)
{
    // Fields the link owns alone are written here and return, so only look properties reach the
    // detach below.
    switch (p) {
    case LinkProp::Text: m_text = std::get<QString>(v); return;
    case LinkProp::Hidden: m_hidden = std::get<bool>(v); return;
    case LinkProp::Selectable: m_selectable = std::get<bool>(v); return;
    case LinkProp::Marked: m_marked = std::get<bool>(v); return;
    case LinkProp::PointLockA: m_lockA = std::get<bool>(v); return;
    case LinkProp::PointLockB: m_lockB = std::get<bool>(v); return;
    case LinkProp::DestEndFixed: m_destEndFixed = std::get<bool>(v); return;
    case LinkProp::Points: m_points = std::get<QList<QPointF>>(v); return;
    default: break;
    }
    // Detaching gives this link its own copy when the look is shared, so other links keep their
    // value.
    m_look.detach();
    LinkLook& k = *m_look;
    switch (p) {
    case LinkProp::Style: k.Style = std::get<int>(v); break;
    case LinkProp::ArrowSource: k.ArrowSource = std::get<int>(v); break;
    case LinkProp::ArrowDest: k.ArrowDest = std::get<int>(v); break;
    case LinkProp::ArrowMiddle: k.ArrowMiddle = std::get<int>(v); break;
    case LinkProp::ArrowSizeSource: k.ArrowSizeSource = std::get<int>(v); break;
    case LinkProp::ArrowSizeDest: k.ArrowSizeDest = std::get<int>(v); break;
    case LinkProp::ArrowSizeMiddle: k.ArrowSizeMiddle = std::get<int>(v); break;
    case LinkProp::DrawStyle: k.DrawStyle = std::get<int>(v); break;
    case LinkProp::DrawWidth: k.DrawWidth = std::get<double>(v); break;
    case LinkProp::JumpStyle: k.JumpStyle = std::get<int>(v); break;
    case LinkProp::Font: k.Font = std::get<::Font>(v); break;
    case LinkProp::ForeColor: k.ForeColor = std::get<OleColor>(v); break;
    case LinkProp::LineColor: k.LineColor = std::get<OleColor>(v); break;
    case LinkProp::Rigid: k.Rigid = std::get<bool>(v); break;
    case LinkProp::Oriented: k.Oriented = std::get<bool>(v); break;
    default: break;
    }
}

namespace {
// Where the line from the box's centre towards the target leaves the box; the centre itself when
// the target lies inside the box or the box has no size.
QPointF OutlinePoint(const QRectF& box, const QPointF& target)
{
    // Normalising makes the centre and the half sizes right for a box given with negative width or
    // height.
    QRectF r = box.normalized();
    QPointF c = r.center();
    double dx = target.x() - c.x(), dy = target.y() - c.y();
    if (dx == 0 && dy == 0)
        return c;
    // s is the fraction of the way to the target at which the line meets the nearer edge. Box
    // (0,0) to (100,50), centre (50,25), target (250,25): dx 200, dy 0, s = 50/200 = 0.25, giving
    // (100,25) on the right edge.
    double s = std::numeric_limits<double>::infinity();
    if (dx != 0)
        s = std::min(s, r.width() / 2 / std::abs(dx));
    if (dy != 0)
        s = std::min(s, r.height() / 2 / std::abs(dy));
    // s of 1 or more means the target lies inside the box or on its outline. A box of zero width
    // gives s 0 and so the centre as well.
    if (s >= 1)
        return c;
    return QPointF(c.x() + dx * s, c.y() + dy * s);
}
}

QList<QPointF> AdjustedEnds(const CanvasLink& link, QList<QPointF> points)
{
    // Uses the nodes' present boxes; both nodes must exist.
    return AdjustedEnds(link, std::move(points), link.OriginNode()->bounds(), link.DestinationNode()->bounds());
}

QList<QPointF> AdjustedEnds(const CanvasLink& link, QList<QPointF> points, const QRectF& origin,
                            const QRectF& destination)
{
    const qsizetype n = points.size();
    // With fewer than two points there are no two ends to place, so the list comes back unchanged.
    if (n < 2)
        return points;
    const bool lockA = link.originLocked(), lockB = link.destinationLocked();
    if (!lockA) {
        // The origin faces the first bend, or on a straight link the locked destination point, or
        // else the destination box's centre.
        QPointF toward = n > 2 ? points[1] : lockB ? points[n - 1] : destination.normalized().center();
        points[0] = OutlinePoint(origin, toward);
    }
    if (!lockB) {
        // When the origin is locked, points[0] is still its own point; when it is free, the origin
        // centre is used instead, so the origin placed just above never steers this end.
        QPointF toward = n > 2 ? points[n - 2] : lockA ? points[0] : origin.normalized().center();
        points[n - 1] = OutlinePoint(destination, toward);
    }
    // A box at the edge of the canvas reaches beyond it, and a locked end scales with its box.
    for (QPointF& p : points)
        p = QPointF(BoundedReal(p.x()), BoundedReal(p.y()));
    // Every point, bends and locked ends included, has been passed through BoundedReal above.
    return points;
}

namespace {
double MapAxis(double v, double start, double size, double newStart, double newSize)
{
    // Before at x 0 width 100 and after at x 50 width 200 give scale 2, so 25 maps to 50 + 25 * 2
    // = 100.
    const double scale = size != 0 ? newSize / size : 0;
    if (size != 0 && std::isfinite(scale)) // a box of almost no size grown huge only moves the point
        return newStart + (v - start) * scale;
    // A box of zero size, or a scale that overflows, only shifts the point by the box's move.
    return v + (newStart - start);
}
}

QPointF MapLocked(const QPointF& p, const QRectF& before, const QRectF& after)
{
    // Each axis is mapped on its own, so a box that only widens leaves y unchanged.
    return QPointF(MapAxis(p.x(), before.x(), before.width(), after.x(), after.width()),
                   MapAxis(p.y(), before.y(), before.height(), after.y(), after.height()));
}

QList<QPointF> CanvasLink::ownPoints() const
{
    // Untouched since its nodes grew: where it was.
    if (!m_shownPoints.isEmpty() && m_points == m_shownPoints)
        return m_ownPoints;
    // If neither node grew for its second text, the present points already are the own points.
    const bool originGrown = m_origin->grownForSecondText(), destinationGrown = m_destination->grownForSecondText();
    if (!originGrown && !destinationGrown)
        return m_points;
    // As giving each node its own size back leaves them (see CanvasModel::followNode).
    const QRectF origin = m_origin->ownBounds(), destination = m_destination->ownBounds();
    QList<QPointF> points = m_points;
    if (points.size() >= 2) {
        // A locked end is carried back from the grown box to the node's own box; free ends are
        // then placed anew on the own boxes.
        if (originGrown && originLocked())
            points.first() = MapLocked(points.first(), m_origin->bounds(), origin);
        if (destinationGrown && destinationLocked())
            points.last() = MapLocked(points.last(), m_destination->bounds(), destination);
    }
    return AdjustedEnds(*this, points, origin, destination);
}
