#pragma once
// A link from an origin node to a destination node, drawn through its points.
//
// Points: a link always has at least two; the first lies at the origin end, the last at the
// destination end, those between are the bends. A new link gets its two end points on the
// outlines of its nodes, facing each other.
//
// Ends and the lock flags: when a node moves or changes size, each end of each attached link
// either follows its node or is placed anew.
// - A locked end keeps its place on its node: it moves and scales with the node's box, so a
//   point set on the middle of a node's top edge stays there. The origin end is locked by
//   PointLockA, the destination end by PointLockB or by DestEndFixed.
// - A free end is placed on the outline of its node's box, on the line from the box's centre
//   towards the neighbouring point (the next bend, or on a straight link the other end: its
//   point when that end is locked, else the other node's centre).
// Setting points, or the flags, moves nothing by itself; AdjustEnds places the free ends now.
// So the timeline sets DestEndFixed on a link to a day node and puts the end where it belongs:
// the end then stays on the day node however the dated node moves.
#include "CanvasItem.h"
#include "CanvasProperty.h"
#include "ExtraPointList.h"
#include "LinkLook.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class CanvasLink : public CanvasItem {
public:
    CanvasNode* OriginNode() const { return m_origin; }
    CanvasNode* DestinationNode() const { return m_destination; }

    int Style() const { return m_look->Style; }
    void setStyle(int v);
    int ArrowSource() const { return m_look->ArrowSource; }
    void setArrowSource(int v);
    int ArrowMiddle() const { return m_look->ArrowMiddle; }
    void setArrowMiddle(int v);
    int ArrowDest() const { return m_look->ArrowDest; }
    void setArrowDest(int v);
    int ArrowSizeSource() const { return m_look->ArrowSizeSource; }
    void setArrowSizeSource(int v);
    int ArrowSizeMiddle() const { return m_look->ArrowSizeMiddle; }
    void setArrowSizeMiddle(int v);
    int ArrowSizeDest() const { return m_look->ArrowSizeDest; }
    void setArrowSizeDest(int v);
    int DrawStyle() const { return m_look->DrawStyle; }
    void setDrawStyle(int v);
    double DrawWidth() const { return m_look->DrawWidth; }
    void setDrawWidth(double v);
    int JumpStyle() const { return m_look->JumpStyle; }
    void setJumpStyle(int v);
    OleColor ForeColor() const { return m_look->ForeColor; }
    void setForeColor(OleColor v);
    OleColor LineColor() const { return m_look->LineColor; }
    void setLineColor(OleColor v);
    bool Rigid() const { return m_look->Rigid; }
    void setRigid(bool v);
    bool Oriented() const { return m_look->Oriented; }
    void setOriented(bool v);
    ::Font Font() const { return m_look->Font; }
    void setFont(const ::Font& v);
    QString Text() const { return m_text; }
    void setText(const QString& v);

    bool PointLockA() const { return m_lockA; }
    void setPointLockA(bool v);
    bool PointLockB() const { return m_lockB; }
    void setPointLockB(bool v);
    bool DestEndFixed() const { return m_destEndFixed; }
    void setDestEndFixed(bool v);
    bool originLocked() const { return m_lockA; }
    bool destinationLocked() const { return m_lockB || m_destEndFixed; }

    // The points as a collection (Count, Item from 0, Add, Replace), and as a whole.
    ExtraPointList ExtraPoints() { return ExtraPointList(this); }
    const QList<QPointF>& Points() const { return m_points; }
    // The points as they are with its nodes at their own sizes, the second texts not shown:
    // what files hold (see CanvasNode::ownSize).
    QList<QPointF> ownPoints() const;
    // At least two points; fewer raise 5.
    void setPoints(const QList<QPointF>& points);
    // Places the free ends on their nodes' outlines now (see above).
    void AdjustEnds();
    QRectF boundingRect() const;

    CanvasValue value(LinkProp p) const;
    void setValue(LinkProp p, const CanvasValue& v);
    const LinkLook& look() const { return *m_look; }

    // A link on no canvas yet; CanvasModel adds it.
    CanvasLink(CanvasNode* origin, CanvasNode* destination, const QExplicitlySharedDataPointer<LinkLook>& look);
    ~CanvasLink();

private:
    void setValueRaw(LinkProp p, const CanvasValue& v);
    void setLook(const QExplicitlySharedDataPointer<LinkLook>& look) { m_look = look; }

    CanvasNode* m_origin;
    CanvasNode* m_destination;
    QString m_text;
    QExplicitlySharedDataPointer<LinkLook> m_look;
    QList<QPointF> m_points;
    // While the second texts show, a link whose nodes grew for them: its points before and after
    // (both empty when it did not move). Only recorded changes set them.
    QList<QPointF> m_ownPoints;
    QList<QPointF> m_shownPoints;
    bool m_lockA : 1 = false;
    bool m_lockB : 1 = false;
    bool m_destEndFixed : 1 = false;

    friend class CanvasModel;
    friend class CanvasFileReader;
    friend class ShownPointsChange;
};

// The end points a link's free ends take for its present points (see above); locked ends and
// the bends stay as they are. Every point is brought within the canvas's bounds (MaxRealValue).
QList<QPointF> AdjustedEnds(const CanvasLink& link, QList<QPointF> points);
// The same with its nodes' boxes given.
QList<QPointF> AdjustedEnds(const CanvasLink& link, QList<QPointF> points, const QRectF& origin,
                            const QRectF& destination);
// A locked end keeps its place relative to its node's box as the box moves or changes size.
QPointF MapLocked(const QPointF& p, const QRectF& before, const QRectF& after);
