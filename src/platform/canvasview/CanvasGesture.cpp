/*
 * Runs the mouse gestures of a canvas view. begin picks a gesture from the press's intent, then
 * the view gives it drag calls and one finish, or an abort. Move, resize and stretch change items
 * in place while undo is suspended, keeping a Snapshot of how the items were. On finish they put
 * the items back and replay the final state inside one UndoGroup. Rubber band, node drawing and
 * link drawing only paint an overlay until finish makes the change.
 */
#include "CanvasGesture.h"

#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasView.h"
#include "NodeShapes.h"
#include "RenderMetrics.h"
#include "UndoGroup.h"
#include "Units.h"

#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// The smallest node a drag draws, and the smallest a resize leaves, in pixels.
constexpr double SmallestDrawnNode = 4;

// With Shift or Ctrl held, the rubber band adds to the selection instead of replacing it.
bool Adding(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::ControlModifier);
}

// The items a drag changes, as they were when it started.
struct Snapshot {
    struct NodeState {
        CanvasNode* node;
        QRectF box;
    };
    struct LinkState {
        CanvasLink* link;
        QList<QPointF> points;
        // The link's end locks, put back together with the points.
        bool lockA, lockB;
        bool carried; // both its nodes move with the drag
    };
    std::vector<NodeState> nodes;
    std::vector<LinkState> links;
    // Every node and link taken, so a link attached to two moving nodes is taken once and holds()
    // answers without a search.
    QSet<const CanvasItem*> items;

    // A link attached to this node is carried only when both its ends are in the moving set.
    void addNode(CanvasNode* n, const QSet<const CanvasNode*>& moving)
    {
        nodes.push_back({n, n->bounds()});
        items.insert(n);
        for (CanvasLink* l : n->attachedLinks())
            addLink(l, moving.contains(l->OriginNode()) && moving.contains(l->DestinationNode()));
    }
    void addLink(CanvasLink* l, bool carried)
    {
        if (items.contains(l))
            return;
        items.insert(l);
        links.push_back({l, l->Points(), l->PointLockA(), l->PointLockB(), carried});
    }
    // The present state of the same items.
    Snapshot now() const
    {
        // Keeps the same items in the same order as this snapshot, so sameAs can compare entry by
        // entry.
        Snapshot s;
        for (const NodeState& n : nodes)
            s.nodes.push_back({n.node, n.node->bounds()});
        for (const LinkState& l : links)
            s.links.push_back({l.link, l.link->Points(), l.link->PointLockA(), l.link->PointLockB(), l.carried});
        return s;
    }
    // Puts the items that are still on the canvas into this state.
    void apply(const CanvasModel& canvas) const
    {
        // Items taken off the canvas during the drag are passed over.
        for (const NodeState& n : nodes)
            if (n.node->model() == &canvas)
                n.node->setBounds(n.box);
        for (const LinkState& l : links) {
            if (l.link->model() != &canvas)
                continue;
            l.link->setPointLockA(l.lockA);
            l.link->setPointLockB(l.lockB);
            l.link->setPoints(l.points);
        }
    }
    bool sameAs(const Snapshot& o) const
    {
        // Expects o to come from now() of this snapshot, so both hold the same items in the same
        // order; carried is not compared.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].box != o.nodes[i].box)
                return false;
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i].points != o.links[i].points || links[i].lockA != o.links[i].lockA
                || links[i].lockB != o.links[i].lockB)
                return false;
        return true;
    }
};

// A drag that changes items in place: the changes are shown unrecorded while it runs; at the end
// the items go back to how they were and the final state is applied once, as one undo step.
class PreviewGesture : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;

    // On abort the items go back to their start state and recording resumes, so nothing of the
    // drag reaches the history.
    void takeBack() override
    {
        m_before.apply(model());
        m_suspend.reset();
    }
    bool holds(const CanvasItem* item) const override
    {
        return CanvasGesture::holds(item) || m_before.items.contains(item);
    }

protected:
    // Each gesture constructor calls this after filling m_before, so the start state is read
    // before any change.
    void startPreview() { m_suspend = std::make_unique<UndoSuspend>(model()); }

    template <class F>
    void commit(F&& raise)
    {
        // Reads the final state, then restores the start and resumes recording, so the single
        // replay below is the only thing recorded. A drag that ends where it began records nothing
        // and raises no event.
        const Snapshot final = m_before.now();
        m_before.apply(model());
        m_suspend.reset();
        if (final.sameAs(m_before))
            return;
        // The group closes at the end of this scope, after raise, so whatever the event handlers
        // change joins the same undo step.
        UndoGroup group(model(), ViewUndoId);
        final.apply(model());
        raise();
    }

    Snapshot m_before;

private:
    std::unique_ptr<UndoSuspend> m_suspend;
};

// The selected nodes move with the pressed one; links between two of them keep their shape.
class MoveGesture : public PreviewGesture {
public:
    // Moves the visible, selectable selected nodes, plus the pressed node whatever its state.
    MoveGesture(CanvasView& view, std::shared_ptr<CanvasPress> press) : PreviewGesture(view, std::move(press))
    {
        QSet<const CanvasNode*> moving;
        QList<CanvasNode*> nodes;
        for (CanvasNode* n : model().SelNodes().list())
            if (!n->Hidden() && n->Selectable()) {
                moving.insert(n);
                nodes << n;
            }
        if (!moving.contains(m_press.node)) {
            moving.insert(m_press.node);
            nodes << m_press.node;
        }
        // The pressed node first: snapping follows it.
        nodes.removeOne(m_press.node);
        nodes.prepend(m_press.node);
        for (CanvasNode* n : nodes)
            m_before.addNode(n, moving);
        startPreview();
    }

    void drag(const QPointF& pos) override
    {
        QPointF d = dragDelta(pos);
        // front() is the pressed node, which the constructor put first.
        const QRectF anchor = m_before.nodes.front().box;
        if (model().SnapToGrid())
            d = QPointF(snap(anchor.left() + d.x()) - anchor.left(), snap(anchor.top() + d.y()) - anchor.top());
        for (const Snapshot::NodeState& n : m_before.nodes) {
            // Stops as soon as the gesture is aborted, so no change lands after takeBack has
            // restored the items.
            if (aborted())
                return;
            n.node->setBounds(n.box.translated(d));
        }
        for (const Snapshot::LinkState& l : m_before.links) {
            if (aborted())
                return;
            // Only the inner bends of carried links shift. A link of two points has no bend.
            if (!l.carried || l.points.size() < 3)
                continue;
            QList<QPointF> points = l.link->Points();
            // Both bounds guard against the present point list differing in size from the one at
            // start.
            for (qsizetype i = 1; i + 1 < points.size() && i + 1 < l.points.size(); ++i)
                points[i] = l.points[i] + d;
            l.link->setPoints(AdjustedEnds(*l.link, points));
        }
    }

    void finish(const QPointF&) override
    {
        commit([&] { emit m_view.AfterMove(m_view.Index()); });
    }
};

// A handle of a selected node pulls its side or corner; the node never gets thinner than a few
// pixels.
class ResizeGesture : public PreviewGesture {
public:
    ResizeGesture(CanvasView& view, std::shared_ptr<CanvasPress> press) : PreviewGesture(view, std::move(press))
    {
        // The node is its only moving node, so one of its links is carried only when both its ends
        // are this node.
        m_before.addNode(m_press.node, {m_press.node});
        startPreview();
    }

    void drag(const QPointF& pos) override
    {
        const QPointF d = dragDelta(pos);
        const QRectF box = m_before.nodes.front().box.normalized();
        // Handles go clockwise from the top-left corner: 0 top-left, 1 top, 2 top-right, 3 right,
        // 4 bottom-right, 5 bottom, 6 bottom-left, 7 left. Each edge moves for the three handles
        // that touch it.
        const int h = m_press.handle;
        // least is 4 pixels in twips on the coarser axis; at 15 twips per pixel that is 60.
        const double least = WholeTwips(SmallestDrawnNode * twipsPerPixel());
        double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
        // A moved edge stops least short of the opposite edge, so dragging past it cannot flip or
        // flatten the box.
        if (h == 0 || h == 6 || h == 7)
            left = std::min(snap(left + d.x()), right - least);
        if (h == 2 || h == 3 || h == 4)
            right = std::max(snap(right + d.x()), left + least);
        if (h == 0 || h == 1 || h == 2)
            top = std::min(snap(top + d.y()), bottom - least);
        if (h == 4 || h == 5 || h == 6)
            bottom = std::max(snap(bottom + d.y()), top + least);
        m_press.node->setBounds(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }

    void finish(const QPointF&) override
    {
        CanvasNode* node = m_press.node;
        commit([&] { emit m_view.AfterResize(m_view.Index(), node); });
    }
};

// A handle of a selected link moves a bend, an end or a segment; pulled at its line, the link
// gets a new bend there.
class StretchGesture : public PreviewGesture {
public:
    StretchGesture(CanvasView& view, std::shared_ptr<CanvasPress> press) : PreviewGesture(view, std::move(press))
    {
        // Not carried: a stretch has no moving nodes.
        m_before.addLink(m_press.link, false);
        startPreview();
        // The bend is inserted after startPreview, so it is part of the unrecorded preview and an
        // abort takes it back.
        if (m_press.insertBend) {
            // The new bend goes into the stretch of the link's points nearest to the press.
            QList<QPointF> points = m_press.link->Points();
            const int segment = NearestSegment(QPolygonF(RouteAnchors(*m_press.link)), m_press.at);
            // The point goes in after the segment's first anchor; a press on segment 0 gives a new
            // point 1.
            points.insert(segment + 1, m_press.at);
            m_press.link->setPoints(AdjustedEnds(*m_press.link, points));
            // The handle now names the new bend, so drag moves it.
            m_press.linkHandle = {LinkHandle::Bend, segment + 1, m_press.at};
        }
    }

    void drag(const QPointF& pos) override
    {
        CanvasLink* link = m_press.link;
        const Snapshot::LinkState& was = m_before.links.front();
        const LinkHandle& h = m_press.linkHandle;
        const QPointF d = dragDelta(pos);
        const QPointF at = toDiagram(pos);
        QList<QPointF> points = link->Points();
        switch (h.kind) {
        case LinkHandle::Bend: {
            // A new bend starts at the press point, since was.points lacks it.
            const QPointF start = m_press.insertBend ? m_press.at : was.points.value(h.index);
            points[h.index] = QPointF(snap(start.x() + d.x()), snap(start.y() + d.y()));
            link->setPoints(AdjustedEnds(*link, points));
            break;
        }
        case LinkHandle::Segment: {
            // The segment moves across its own direction; the corners at its ends go with it.
            link->setPoints(was.points);
            if (aborted())
                return;
            QList<QPointF> route = OrthogonalRoute(*link);
            const int j = h.index;
            // Equal y at both corners means a level segment, which moves up or down; otherwise it
            // moves sideways.
            const bool across = route[j].y() == route[j + 1].y();
            for (int i : {j, j + 1}) {
                if (across)
                    route[i].setY(snap(route[i].y() + d.y()));
                else
                    route[i].setX(snap(route[i].x() + d.x()));
            }
            // The ends keep their start places; only the corners of the moved segment shift.
            route.first() = was.points.first();
            route.last() = was.points.last();
            link->setPoints(AdjustedEnds(*link, route));
            break;
        }
        case LinkHandle::Origin:
        case LinkHandle::Destination: {
            // An end dropped on its node stays there; dropped off it, it is free again.
            const bool origin = h.kind == LinkHandle::Origin;
            CanvasNode* node = origin ? link->OriginNode() : link->DestinationNode();
            const QRectF box = node->bounds().normalized();
            // A destination whose end is fixed counts as on its node wherever it is dropped, yet
            // its lock B stays off.
            const bool onNode = box.contains(at) || (!origin && link->DestEndFixed());
            if (origin)
                link->setPointLockA(onNode);
            else
                link->setPointLockB(onNode && !link->DestEndFixed());
            if (aborted())
                return;
            // The end is clamped into the node's box, so a drop on the border stays on the node.
            if (onNode)
                (origin ? points.first() : points.last())
                    = QPointF(std::clamp(at.x(), box.left(), box.right()), std::clamp(at.y(), box.top(), box.bottom()));
            link->setPoints(AdjustedEnds(*link, points));
            break;
        }
        }
    }

    void finish(const QPointF&) override
    {
        CanvasLink* link = m_press.link;
        // A bend left in line with its neighbours is not wanted.
        if (m_press.linkHandle.kind == LinkHandle::Bend) {
            QList<QPointF> points = link->Points();
            const int i = m_press.linkHandle.index;
            if (i > 0 && i + 1 < points.size()) {
                // Tested in viewport pixels, so the tolerance keeps the same size at any zoom.
                const QPolygonF around({toViewport(points[i - 1]), toViewport(points[i + 1])});
                if (DistanceToLine(around, toViewport(points[i])) < HitTolerancePx) {
                    points.removeAt(i);
                    link->setPoints(AdjustedEnds(*link, points));
                }
            }
        }
        commit([&] { emit m_view.AfterStretch(m_view.Index(), link); });
    }
};

// A rectangle from the press to the mouse, in viewport pixels: for selecting, or for a new node.
class RectangleGesture : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    // Padded by 2 pixels each way so the pen's edge is repainted too.
    QRect overlayBounds() const override { return m_rect.toAlignedRect().adjusted(-2, -2, 2, 2); }

protected:
    QRectF diagramRect() const { return QRectF(toDiagram(m_rect.topLeft()), toDiagram(m_rect.bottomRight())).normalized(); }
    QRectF m_rect;
};

// Selects what lies wholly inside the rectangle; with Shift or Ctrl held it adds to the selection.
class RubberBandGesture : public RectangleGesture {
public:
    using RectangleGesture::RectangleGesture;

    void drag(const QPointF& pos) override
    {
        // The press end is mapped from its diagram point on every drag, so it follows the diagram
        // if the view scrolls.
        m_rect = QRectF(toViewport(m_press.at), toViewport(toDiagram(pos))).normalized();
    }

    void finish(const QPointF&) override
    {
        const QList<CanvasItem*> before = selection();
        const QRectF area = diagramRect();
        QList<CanvasItem*> inside;
        // Each candidate from the index is checked again, and only items whose box lies wholly
        // inside the area are kept.
        for (CanvasItem* item : index().itemsIn(area)) {
            if (!item->Selectable())
                continue;
            // A link is measured by the bounding box of its route as the index holds it.
            const QRectF box = item->isNode() ? item->asNode()->bounds().normalized() : index().route(item->asLink()).boundingRect();
            if (area.contains(box.topLeft()) && area.contains(box.bottomRight()))
                inside << item;
        }
        // Without Shift or Ctrl the old selection is cleared first, even when the band catches
        // nothing.
        if (!Adding(m_press.modifiers))
            selectOnly(nullptr);
        for (CanvasItem* item : inside)
            item->setIsSelected(true);
        raiseSelectIfChanged(before);
    }

    void paintOverlay(QPainter& p) const override
    {
        const QColor accent = SelectionColor();
        QColor fill = accent;
        fill.setAlpha(40);
        p.setPen(QPen(accent, 1));
        p.setBrush(fill);
        // Inset by half a pixel so the 1-pixel pen falls on whole pixels.
        p.drawRect(m_rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Draws a new node in the canvas's default look, snapped to the grid when the canvas snaps.
class DrawNodeGesture : public RectangleGesture {
public:
    using RectangleGesture::RectangleGesture;

    void drag(const QPointF& pos) override
    {
        const QPointF a = m_press.at, b = toDiagram(pos);
        // Both corners are snapped in diagram units before going to viewport pixels, so the
        // outline shows the snapped node.
        m_rect = QRectF(toViewport(QPointF(snap(a.x()), snap(a.y()))), toViewport(QPointF(snap(b.x()), snap(b.y())))).normalized();
    }

    void finish(const QPointF&) override
    {
        // A click or a drag under 4 pixels on either side makes no node.
        if (m_rect.width() < SmallestDrawnNode || m_rect.height() < SmallestDrawnNode)
            return;
        const QList<CanvasItem*> before = selection();
        const QRectF r = diagramRect();
        {
            // The new node and whatever the AfterAddNode handlers change form one undo step.
            UndoGroup group(model(), ViewUndoId);
            CanvasNode* node = model().Nodes().Add(WholeTwips(r.left()), WholeTwips(r.top()), WholeTwips(r.width()),
                                                   WholeTwips(r.height()));
            selectOnly(node);
            emit m_view.AfterAddNode(m_view.Index(), node);
        }
        raiseSelectIfChanged(before);
    }

    void paintOverlay(QPainter& p) const override
    {
        const QColor accent = SelectionColor();
        // Previews the outline in the canvas's default shape and orientation.
        const NodeShape shape = MakeNodeShape(model().DefaultShape(), model().DefaultShapeOrientation(), m_rect);
        QColor fill = accent;
        fill.setAlpha(30);
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.setBrush(fill);
        p.drawPath(shape.outline);
    }
};

// A line from the pressed node to the mouse; released on another node, it adds a link to it.
class DrawLinkGesture : public CanvasGesture {
public:
    DrawLinkGesture(CanvasView& view, std::shared_ptr<CanvasPress> press)
        : CanvasGesture(view, std::move(press)), m_mouse(m_press.pos)
    {
    }

    void drag(const QPointF& pos) override
    {
        m_mouse = pos;
        const QPointF at = toDiagram(pos);
        CanvasNode* target = m_view.NodeAtPoint(at.x(), at.y());
        // The pressed node is never a target, so it is never highlighted.
        m_target = target == m_press.node ? nullptr : target;
    }

    void finish(const QPointF& pos) override
    {
        const QPointF at = toDiagram(pos);
        // The target is looked up again at the release point rather than taken from m_target.
        CanvasNode* target = m_view.NodeAtPoint(at.x(), at.y());
        CanvasNode* origin = m_press.node;
        // No link to empty space, and none from a node to itself.
        if (!target || target == origin)
            return;
        const QList<CanvasItem*> before = selection();
        {
            UndoGroup group(model(), ViewUndoId);
            CanvasLink* link = model().AddLink(origin, target);
            selectOnly(link);
            emit m_view.AfterAddLink(m_view.Index(), link);
        }
        raiseSelectIfChanged(before);
    }

    bool holds(const CanvasItem* item) const override { return CanvasGesture::holds(item) || item == m_target; }

    QRect overlayBounds() const override
    {
        const CanvasMapping map = mapping();
        // Spans from the pressed node's centre to the mouse and, when there is a target, that
        // target's box.
        QRectF r = QRectF(map.toDevice(m_press.node->bounds().normalized().center()), m_mouse).normalized();
        if (m_target)
            r |= map.toDevice(m_target->bounds().normalized());
        // A node far off (or far larger than the view) is drawn up to the view's edge.
        const QRectF near = QRectF(m_view.viewport()->rect()).adjusted(-10, -10, 10, 10);
        // Padded by 5 pixels to take in the target's frame, drawn 2 pixels out with a 2-pixel pen,
        // and the 3-pixel dot at the line's end.
        return (r & near).toAlignedRect().adjusted(-5, -5, 5, 5);
    }

    void paintOverlay(QPainter& p) const override
    {
        const QColor accent = SelectionColor();
        const CanvasMapping map = mapping();
        const QPointF from = map.toDevice(m_press.node->bounds().normalized().center());
        QPointF to = m_mouse;
        if (m_target) {
            // Over a target the line ends at its centre instead of at the mouse.
            to = map.toDevice(m_target->bounds().normalized().center());
            p.setPen(QPen(accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(map.toDevice(m_target->bounds().normalized()).adjusted(-2, -2, 2, 2));
        }
        p.setPen(QPen(accent, 1.5, Qt::DashLine));
        p.drawLine(from, to);
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(to, 3, 3);
    }

private:
    QPointF m_mouse;                // viewport pixels
    CanvasNode* m_target = nullptr; // the node under the mouse
};
}

// --- The press ---

bool CanvasPress::holds(const CanvasItem* item) const
{
    // A null item is never held.
    return item && (item == node || item == link || item == clickItem);
}

// --- Gestures ---

std::unique_ptr<CanvasGesture> CanvasGesture::begin(CanvasView& view, const std::shared_ptr<CanvasPress>& press)
{
    // Whatever the press had deferred is dropped once a gesture starts.
    press->deferred = CanvasPress::Deferred::Nothing;
    switch (press->intent) {
    case GestureKind::Move: return std::make_unique<MoveGesture>(view, press);
    case GestureKind::Resize: return std::make_unique<ResizeGesture>(view, press);
    case GestureKind::Stretch: return std::make_unique<StretchGesture>(view, press);
    case GestureKind::Rubber: return std::make_unique<RubberBandGesture>(view, press);
    case GestureKind::DrawNode: return std::make_unique<DrawNodeGesture>(view, press);
    case GestureKind::DrawLink: return std::make_unique<DrawLinkGesture>(view, press);
    // None makes no gesture, and the caller gets nullptr.
    case GestureKind::None: break;
    }
    return nullptr;
}

// The shared pointer keeps the press alive while m_press refers to it.
CanvasGesture::CanvasGesture(CanvasView& view, std::shared_ptr<CanvasPress> press)
    : m_view(view), m_pressHeld(std::move(press)), m_press(*m_pressHeld)
{
}

CanvasGesture::~CanvasGesture() = default;

void CanvasGesture::abort()
{
    // A second abort does nothing, so takeBack runs once.
    if (m_aborted)
        return;
    m_aborted = true;
    takeBack();
}

bool CanvasGesture::holds(const CanvasItem* item) const
{
    return m_press.holds(item);
}

void CanvasGesture::paintOverlay(QPainter&) const {}

CanvasModel& CanvasGesture::model() const
{
    return *m_view.m_model;
}

const CanvasIndex& CanvasGesture::index() const
{
    return *m_view.m_index;
}

CanvasMapping CanvasGesture::mapping() const
{
    return m_view.mapping();
}

QPointF CanvasGesture::toDiagram(const QPointF& p) const
{
    return m_view.toDiagram(p);
}

QPointF CanvasGesture::toViewport(const QPointF& p) const
{
    return m_view.toViewport(p);
}

QPointF CanvasGesture::dragDelta(const QPointF& pos) const
{
    // The pixel offset turns into whole twips on each axis; 10 pixels at 15 twips per pixel give
    // 150.
    const QPointF d = pos - m_press.pos;
    return QPointF(WholeTwips(d.x() * m_view.twipsPerPixelX()), WholeTwips(d.y() * m_view.twipsPerPixelY()));
}

double CanvasGesture::snap(double v) const
{
    // With a step of 120, 170 gives round(1.42) × 120 = 120, and 190 gives round(1.58) × 120 =
    // 240.
    return model().SnapToGrid() ? std::round(v / GridStep) * GridStep : v;
}

double CanvasGesture::twipsPerPixel() const
{
    // The larger of the two scales, so a least size in pixels holds on both axes.
    return std::max(m_view.twipsPerPixelX(), m_view.twipsPerPixelY());
}

QList<CanvasItem*> CanvasGesture::selection() const
{
    return m_view.selection();
}

void CanvasGesture::selectOnly(CanvasItem* item) const
{
    m_view.selectOnly(item);
}

void CanvasGesture::raiseSelectIfChanged(const QList<CanvasItem*>& before) const
{
    m_view.raiseSelectIfChanged(before);
}
